/*
 * Tests the applet object list: a movable block of APPLETOBJECT records that AddAppletObject
 * grows, GetAppletObject and PutAppletObject read and write by index, FindNumberedAppletObject
 * searches by number, and MakeNewAppletObject gives a record the lowest free number. The fixture
 * owns the list handle and its count. Any test that builds or changes records itself must leave
 * each data handle in the list or free it.
 */
#include <gtest/gtest.h>

#include "platform/memory.h"
#include "show/format.h"
#include "show/objects.h"

namespace {

class ObjectList : public testing::Test {
protected:
    // Frees each record's data handle before the list itself. A record whose data is null is
    // skipped.
    void TearDown() override
    {
        for (int32_t i = 0; i < count; ++i) {
            APPLETOBJECT o;
            if (HGLOBAL data = GetAppletObject(list, i, &o))
                MovableFree(data);
        }
        if (list)
            MovableFree(list);
    }

    void Add(int32_t number)
    {
        APPLETOBJECT o{};
        o.tag = TAG_PICT;
        o.number = number;
        // The size varies with the number (8 to 12 bytes), so records do not all share one size.
        o.data = MovableAlloc(GMEM_MOVEABLE, 8 + number % 5);
        ASSERT_EQ(AddAppletObject(&list, &count, &o), 1);
    }

    HGLOBAL list = nullptr;
    int32_t count = 0;
};

TEST_F(ObjectList, AppendingToAnEmptyListMakesOneRecord)
{
    Add(5);
    EXPECT_NE(list, nullptr);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(GlobalSize(list), sizeof(APPLETOBJECT));
    APPLETOBJECT o;
    EXPECT_NE(GetAppletObject(list, 0, &o), nullptr);
    EXPECT_EQ(o.number, 5);
}

TEST_F(ObjectList, LookupFindsTheFirstOfANumber)
{
    Add(1);
    Add(2);
    Add(2);
    APPLETOBJECT first, found;
    // Index 1 is the first record numbered 2, so a match on its data shows the search stops at the
    // first hit.
    GetAppletObject(list, 1, &first);
    ASSERT_EQ(FindNumberedAppletObject(&found, list, count, 2), 1);
    EXPECT_EQ(found.data, first.data);
    EXPECT_EQ(FindNumberedAppletObject(&found, list, count, 3), 0);
    EXPECT_EQ(found.data, nullptr);
    EXPECT_EQ(FindNumberedAppletObject(&found, list, 0, 1), 0);
}

TEST_F(ObjectList, LookupStopsAtARecordWithoutData)
{
    Add(1);
    Add(2);
    APPLETOBJECT hole;
    HGLOBAL data = GetAppletObject(list, 0, &hole);
    // The data handle is kept in a local first, because TearDown skips records without data and
    // would not free it.
    hole.data = nullptr;
    ASSERT_EQ(PutAppletObject(list, 0, &hole), 1);
    APPLETOBJECT found;
    // Number 2 sits in record 1 and is still not found.
    EXPECT_EQ(FindNumberedAppletObject(&found, list, count, 2), 0);
    MovableFree(data);
}

TEST_F(ObjectList, NewNumbersFillTheFirstGap)
{
    Add(1);
    Add(2);
    Add(4);
    HGLOBAL data = MovableAlloc(GMEM_MOVEABLE, 12);
    APPLETOBJECT o;
    ASSERT_EQ(MakeNewAppletObject(&o, list, count, data, TAG_WAVE), 1);
    // Numbers 1, 2 and 4 are taken, so 3 is the lowest free number.
    EXPECT_EQ(o.number, 3);
    EXPECT_EQ(o.tag, TAG_WAVE);
    EXPECT_EQ(o.size, 12u);
    EXPECT_EQ(o.data, data);
    MovableFree(data);
}

TEST_F(ObjectList, NewNumbersRunOutAt16383)
{
    // Every number taken, in descending order, so that the search rescans
    // many times. The records are laid out at once rather than appended.
    count = 16383;
    // Zero-filled, so each record's other fields are zero and only number and data are set.
    list = MovableAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(APPLETOBJECT) * count);
    {
        auto* records = static_cast<APPLETOBJECT*>(GlobalLock(list));
        for (int32_t i = 0; i < count; ++i) {
            records[i].number = count - i;
            records[i].data = MovableAlloc(GMEM_MOVEABLE, 1);
        }
        GlobalUnlock(list);
    }
    APPLETOBJECT o;
    EXPECT_EQ(MakeNewAppletObject(&o, list, count, nullptr, TAG_PICT), 0);
    HGLOBAL none = nullptr;
    // An empty list with a null handle still yields number 1.
    EXPECT_EQ(MakeNewAppletObject(&o, none, 0, nullptr, TAG_PICT), 1);
    EXPECT_EQ(o.number, 1);
}

}  // namespace
