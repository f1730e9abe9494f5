// Model sets: one object database opened and the models to show from it (one
// named root, or every model of the database), with an optional display order
// given as a string of digits; models are added to the scene, removed, or
// added to the current display list.
#pragma once
#include <cstdint>

#include "engine/platform/dv.h"
#include "engine/render/object.h"

constexpr uint32_t APP_MODEL_CLASS = 2;
constexpr uint32_t APP_GROUP_CLASS = 1;

// APP_ModelSetApply operations
constexpr uint32_t APP_MODEL_SCENE_ADD = 0;
constexpr uint32_t APP_MODEL_SCENE_REMOVE = 1;
constexpr uint32_t APP_MODEL_DRAW = 2;

struct ModelList {
    uint32_t count;
    DvObject** models;
    uint32_t order_length;
    int32_t* order;  // a model index per character of the order string, or -1
};

struct ModelSet {
    uint32_t initialised;  // KvInitialize was run
    DvDatabase* db;
    ModelList* list;
};

int APP_ModelSetOpen(ModelSet** out, const char* database, const char* root, const char* order);
int APP_ModelSetClose(ModelSet** set);  // 1
int APP_ModelSetApply(uint32_t operation, ModelList* list, int32_t index, K3dSystem* system);  // 1
int APP_ModelListCreate(ModelList** out, DvDatabase* db, const char* root, uint32_t class_id, const char* order);
int APP_ModelListFree(ModelList** list);  // 1
