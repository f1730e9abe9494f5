// Scene trees for the walker's tests: nodes named, classed and linked in
// order, written with the .dv writer, opened, and found again by name.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "engine/platform/dv.h"
#include "tests/dvfixtures/dv_fixture.h"
#include "tools/dvwrite/scene.h"

class SceneTreeTest : public DataFileTest {
protected:
    void SetUp() override {
        DataFileTest::SetUp();
        ASSERT_EQ(KvInitialize(), 1);
    }
    void TearDown() override {
        if (db_) DV_Close(db_);
        DV_ShutDown();
        DataFileTest::TearDown();
    }

    // A node under `parent` (empty: a root), after the parent's earlier children.
    void Add(const std::string& name, uint16_t class_id, const std::string& parent = "") {
        AddIndex(name, dvw::AddGroup(desc_, class_id, name), parent);
    }
    void Add(const std::string& name, uint16_t class_id, dvw::Item data, const std::string& parent) {
        AddIndex(name, dvw::AddNode(desc_, class_id, std::move(data), name), parent);
    }
    void Link(const std::string& parent, const std::string& child) { desc_.Link(index_.at(parent), index_.at(child)); }
    // Names a node that was added to desc_ directly.
    void Name(const std::string& name, int32_t index) { index_[name] = index; }

    // Writes and opens the database; nodes are then found by name.
    void Open(const std::string& file = "scene") {
        WriteDatabase(file, desc_);
        db_ = DV_Open(file.c_str());
        ASSERT_NE(db_, nullptr);
        for (auto& [name, index] : index_) {
            DvObject* o = &db_->objects[index];
            nodes_[name] = o;
            names_[o] = name;
        }
    }
    DvObject* N(const std::string& name) { return nodes_.at(name); }
    std::string NameOf(const void* node) const {
        auto it = names_.find(static_cast<const DvObject*>(node));
        return it == names_.end() ? "?" : it->second;
    }

    dvw::Database desc_{1};
    DvDatabase* db_ = nullptr;

private:
    void AddIndex(const std::string& name, int32_t index, const std::string& parent) {
        index_[name] = index;
        if (!parent.empty()) desc_.Link(index_.at(parent), index);
    }
    std::map<std::string, int32_t> index_;
    std::map<std::string, DvObject*> nodes_;
    std::map<const DvObject*, std::string> names_;
};
