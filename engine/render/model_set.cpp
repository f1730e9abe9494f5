/*
 * Opens an object database, collects models from it into a list and applies a scene or draw
 * operation to one or all of them. APP_ModelSetOpen starts the library, opens the database and
 * builds the list through APP_ModelListCreate; APP_ModelSetClose undoes this in reverse and also
 * cleans up after a failed open. An order string, when given, stands between the caller's index
 * and the model array.
 */
#include "engine/render/model_set.h"

#include <cstring>

#include "engine/platform/memory.h"

namespace {

// The structs made with these flags have a count incremented and pointers tested before anything
// sets them, so the memory must come back zeroed.
constexpr MemFlags APP_SET_FLAGS = 0x200;
constexpr MemFlags APP_ARRAY_FLAGS = 0;

// An order entry of -1 falls out at the range check, so a character that names no model is skipped
// silently.
void ApplyOne(uint32_t op, const ModelList* list, int32_t m, K3dSystem* system) {
    if (m < 0 || static_cast<uint32_t>(m) >= list->count) return;
    DvObject* model = list->models[m];
    switch (op) {
        case APP_MODEL_SCENE_ADD: IK3d_SceneAdd(system, model); break;
        case APP_MODEL_SCENE_REMOVE: IK3d_SceneRemove(system, model); break;
        case APP_MODEL_DRAW: IK3d_DisplayListAddNode(model); break;
        default: break;
    }
}

}  // namespace

int APP_ModelListFree(ModelList** list) {
    if (!list || !*list) return 1;
    ModelList* l = *list;
    if (l->order) MEM_Free(l->order);
    if (l->models) {
        for (uint32_t i = 0; i < l->count; i++)
            if (l->models[i]) DV_ReleaseObject(l->models[i]);
        MEM_Free(l->models);
    }
    MEM_Free(l);
    *list = nullptr;
    return 1;
}

int APP_ModelListCreate(ModelList** out, DvDatabase* db, const char* root, uint32_t class_id, const char* order) {
    if (!out) return 0;
    *out = nullptr;
    if (!db) return 0;
    auto* l = static_cast<ModelList*>(MEM_Alloc(sizeof(ModelList), APP_SET_FLAGS));
    if (!l) return 0;
    DvClassIter it;
    if (root) {
        l->count = 1;
    } else {
        for (const char* name = DV_FirstInClass(db, class_id, &it); name; name = DV_NextInClass(&it)) l->count++;
    }
    // A class without objects counts as a failure, which lets APP_ModelSetOpen go on from models
    // to groups.
    bool ok = l->count > 0;
    if (ok) {
        l->models = static_cast<DvObject**>(MEM_Alloc(sizeof(DvObject*) * l->count, APP_ARRAY_FLAGS));
        ok = l->models != nullptr;
    }
    if (ok) {
        // Zeroed so that APP_ModelListFree can release a partly filled array when a lookup fails.
        std::memset(l->models, 0, sizeof(DvObject*) * l->count);
        if (root) {
            l->models[0] = DV_FindByName(db, root, class_id);
            ok = l->models[0] != nullptr;
        } else {
            uint32_t i = 0;
            for (const char* name = DV_FirstInClass(db, class_id, &it); name && ok && i < l->count;
                 name = DV_NextInClass(&it)) {
                l->models[i] = DV_FindByName(db, name, class_id);
                ok = l->models[i++] != nullptr;
            }
        }
    }
    if (ok && order) {
        l->order_length = static_cast<uint32_t>(std::strlen(order));
        // An empty string leaves order null, and the list then behaves as if no order was given.
        if (l->order_length) {
            l->order = static_cast<int32_t*>(MEM_Alloc(sizeof(int32_t) * l->order_length, APP_ARRAY_FLAGS));
            ok = l->order != nullptr;
            for (uint32_t i = 0; ok && i < l->order_length; i++) {
                const char c = order[i];
                const int32_t d = c >= '0' && c <= '9' ? c - '0' : -1;
                // With 3 models, "205" becomes 2, 0, -1. One digit per entry means that only
                // models 0 to 9 can be ordered.
                l->order[i] = d >= 0 && static_cast<uint32_t>(d) < l->count ? d : -1;
            }
        }
    }
    if (!ok) {
        APP_ModelListFree(&l);
        return 0;
    }
    *out = l;
    return 1;
}

int APP_ModelSetClose(ModelSet** set) {
    if (!set || !*set) return 1;
    ModelSet* s = *set;
    // The models go before the database they came from, and the library shuts down last, if it was
    // started.
    APP_ModelListFree(&s->list);
    if (s->db) DV_Close(s->db);
    if (s->initialised) DV_ShutDown();
    MEM_Free(s);
    *set = nullptr;
    return 1;
}

int APP_ModelSetOpen(ModelSet** out, const char* database, const char* root, const char* order) {
    if (!out) return 0;
    *out = nullptr;
    auto* s = static_cast<ModelSet*>(MEM_Alloc(sizeof(ModelSet), APP_SET_FLAGS));
    if (!s) return 0;
    bool ok = KvInitialize() == 1;
    if (ok) {
        s->initialised = 1;
        s->db = database ? DV_Open(database) : nullptr;
        ok = s->db && (APP_ModelListCreate(&s->list, s->db, root, APP_MODEL_CLASS, order) ||
                       APP_ModelListCreate(&s->list, s->db, root, APP_GROUP_CLASS, order));
    }
    if (!ok) {
        APP_ModelSetClose(&s);
        return 0;
    }
    *out = s;
    return 1;
}

int APP_ModelSetApply(uint32_t op, ModelList* list, int32_t index, K3dSystem* system) {
    if (!list) return 1;
    // A non-negative index is a position in the order: with 2, 0, -1, index 1 acts on model 0 and
    // index 2 on nothing. A negative index acts on the whole list.
    if (index >= 0) {
        if (!list->order) {
            ApplyOne(op, list, index, system);
        } else if (static_cast<uint32_t>(index) < list->order_length) {  // inside the order array only
            ApplyOne(op, list, list->order[index], system);
        }
        return 1;
    }
    if (!list->order) {
        for (uint32_t i = 0; i < list->count; i++) ApplyOne(op, list, static_cast<int32_t>(i), system);
    } else {
        for (uint32_t i = 0; i < list->order_length; i++) ApplyOne(op, list, list->order[i], system);
    }
    return 1;
}
