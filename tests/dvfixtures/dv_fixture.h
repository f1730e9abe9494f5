// Memory, the file layer with "PC:" on a scratch folder, and the data loader,
// for tests that load .dv files written with the dvwrite library.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/dl.h"
#include "engine/platform/hostfile.h"
#include "engine/platform/io.h"
#include "engine/platform/memory.h"
#include "engine/platform/tasks.h"
#include "tests/support/io_files.h"
#include "tools/dvwrite/dvwriter.h"

// SetUp starts the layers one after another: memory, tasks, the file layer with its mount, then
// the loader and its type table. A test writes its files with the helpers below and can then open
// them through "PC:", whose root is the scratch folder.
class DataFileTest : public ::testing::Test {
protected:
    static constexpr size_t kHeap1 = 4u << 20;
    static constexpr size_t kHeap2 = 256u << 10;

    void SetUp() override {
        heap2_.assign(kHeap2, 0);
        // Heap 2 lives in a buffer the fixture owns, so a test can tell from an address between
        // heap2_begin() and heap2_end() that an item was placed there. The zero entry after it
        // ends the table.
        regions_[0] = {2, reinterpret_cast<uintptr_t>(heap2_.data()), kHeap2};
        regions_[1] = {0, 0, 0};
        const TagWord mem[] = {0x1000301, kHeap1, 0x1000500, TAG_Ptr(regions_), 0};
        ASSERT_EQ(MEM_SetUp(mem), ENG_OK);
        ASSERT_EQ(TSK_SetUp(), ENG_OK);
        ASSERT_EQ(IO_SetUp(nullptr), ENG_OK);
        dir_ = std::make_unique<ioenv::TempDir>();
        root_ = dir_->path() + "/";
        IoDriverInstance* inst = IO_InstallDriver(AIO_Driver);
        ASSERT_NE(inst, nullptr);
        ASSERT_EQ(IO_CreateDevice("PC:", nullptr), ENG_OK);
        const TagWord mount[] = {AIO_TAG_ROOT, TAG_Ptr(root_.c_str()), 0};
        ASSERT_EQ(IO_Mount("PC:", inst, mount), ENG_OK);
        ASSERT_EQ(IO_SetPriority("PC:", 2), ENG_OK);
        ASSERT_EQ(DL_SetUp(nullptr), ENG_OK);
        ASSERT_EQ(DL_BuildTypeTable(), ENG_OK);
    }

    // Shuts down the loader before the file layer and the file layer before memory. The scratch
    // folder goes last, once nothing is mounted on it, and heap2_ is a member, so it outlives
    // MEM_ShutDown.
    void TearDown() override {
        DL_ShutDown();
        IO_ShutDown();
        MEM_ShutDown();
        dir_.reset();
    }

    // Needs root_ from SetUp. A failed ASSERT leaves just this helper, not the calling test, which
    // runs on and fails later at its load. An empty vector gives an empty file.
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::FILE* f = std::fopen((root_ + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
        std::fclose(f);
    }

    // Writes name.dv holding the given items.
    void WriteItems(const std::string& name, uint32_t file_number, const std::vector<dvw::Item>& items) {
        std::vector<uint8_t> bytes;
        std::string err;
        ASSERT_TRUE(dvw::WriteContainer(file_number, items, bytes, err)) << err;
        Write(name + ".dv", bytes);
    }

    void WriteDatabase(const std::string& name, const dvw::Database& db) {
        std::vector<uint8_t> bytes;
        std::string err;
        ASSERT_TRUE(db.Build(bytes, err)) << err;
        Write(name + ".dv", bytes);
    }

    static dvw::Item Bytes(std::vector<uint8_t> b, uint32_t heap = 1) {
        dvw::Item it;
        it.bytes = std::move(b);
        it.mem_flags = heap;
        return it;
    }

    static dvw::Item Filled(size_t n, uint8_t value, uint32_t heap = 1) { return Bytes(std::vector<uint8_t>(n, value), heap); }

    const uint8_t* heap2_begin() const { return heap2_.data(); }
    const uint8_t* heap2_end() const { return heap2_.data() + heap2_.size(); }

    std::unique_ptr<ioenv::TempDir> dir_;
    std::string root_;

private:
    std::vector<uint8_t> heap2_;
    MemRegionSpec regions_[2];
};
