// The object database: typed objects of a .dv file with parent and child
// links, found by name within their class.
#pragma once
#include "engine/platform/dl.h"
#include "engine/platform/memory.h"

struct DvDatabase;
struct DvObject;

struct DvLink {
    DvLink* next;
    DvObject* object;
};

struct DvObject {
    uint16_t class_id;
    uint16_t class_info;
    DvLink* parents;
    DvLink* children;
    DlHandle data_handle;  // file base | 0xFFFFF when there is no data
    void* data;
    uint32_t size;
    uintptr_t user;  // free for the engine
    DvDatabase* db;  // the database that owns it
};

struct DvName {
    DvObject* object;
    const char* name;  // inside the loaded file
};

struct DvClassRange {
    uint16_t class_id;
    uint32_t first;  // name indices, inclusive
    uint32_t last;
};

struct DvDatabase {
    DvDatabase* next;  // open list, newest first
    char name[DL_NAME_MAX];
    DlFile* file;
    uint32_t object_count;
    DvObject* objects;
    uint32_t name_count;
    DvName* names;  // grouped by class, by name within a class
    uint32_t range_count;
    DvClassRange* ranges;
    DlEntry* table;  // item 0
    AllocChain* chain;  // everything above and all run-time objects and links
    LinkPool* links;
};

struct DvClassEntry {
    uint16_t class_info;
    void* methods[6];  // unused
};
constexpr uint32_t DV_CLASS_TABLE = 40;

struct DvClassIter {
    DvDatabase* db;
    uint32_t current;
    uint32_t last;
};

struct DvChildIter {
    DvLink* link;
    uint32_t index;
};

int KvInitialize();
int DV_ShutDown();

DvDatabase* DV_Open(const char* name);
int DV_Close(DvDatabase* db);
uint32_t DV_ReadFileNumber(const char* name);  // 0 when it cannot be read
DvObject* DV_FindByName(DvDatabase* db, const char* name, uint32_t class_id);
const char* DV_FirstInClass(DvDatabase* db, uint32_t class_id, DvClassIter* it);
const char* DV_NextInClass(DvClassIter* it);

uint32_t DV_GetClass(const DvObject* o);
uint32_t DV_GetClassInfo(const DvObject* o);
void* DV_GetData(const DvObject* o);
int DV_SetData(DvObject* o, uint32_t size, void* data);
uintptr_t DV_GetUser(const DvObject* o);
int DV_SetUser(DvObject* o, uintptr_t value);

DvObject* DV_FirstChild(DvObject* o, DvChildIter* it);
DvObject* DV_NextChild(DvChildIter* it);
DvObject* DV_NewChild(DvObject* parent, uint32_t ignored, uint32_t class_id);
int DV_Link(DvObject* parent, DvObject* child);
int DV_Unlink(DvObject* parent, DvObject* child);
int DV_ReleaseObject(DvObject* o);
int DV_DeleteObject(DvObject* o);
DvDatabase* DV_DatabaseOf(const DvObject* o);
