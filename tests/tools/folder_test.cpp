/*
 * Tests the natural ordering of names and FolderPictures, which walks a folder, optionally with
 * its subfolders, and returns the picture paths in that order. NaturalLess is tested on pairs in
 * both directions; FolderPictures is tested on real files in a temporary folder that the fixture
 * makes fresh for each test and removes after it. The walk is checked for what it leaves out
 * (hidden names, files that are not pictures), for following a loop of links only once, for its
 * error past SHOW_MAX_BLOCKS pictures and for a missing folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "plan/folder.h"
#include "plan/plan.h"
#include "text/messages.h"
#include "platform/limits.h"

namespace fs = std::filesystem;

namespace {

TEST(NaturalLess, OrdersNamesAsPeopleCountThem)
{
    struct CASE {
        const char* before;
        const char* after;
    };
    // Each pair must be strictly ordered: digit runs compare as numbers of any length, letters
    // ignore case, and a leading zero or a case difference decides only when the names are
    // otherwise equal.
    const CASE cases[] = {
        {"2", "10"},
        {"img2.jpg", "img10.jpg"},
        {"img9.jpg", "img10.jpg"},
        {"2019", "2020"},
        {"a", "B"},              // letters without regard to case
        {"Beach", "beach"},      // equal but for case: the bytes decide
        {"img02.jpg", "img2.jpg"},   // equal but for a leading zero
        {"img2.jpg", "img03.jpg"},
        {"photo", "photo1"},     // a prefix first
        {"x 9 y", "x 10 a"},
        {"99999999999999999999", "100000000000000000000"},   // beyond any integer type
        {"a.jpg", "b.jpg"},
    };
    // Checking both directions proves the order strict, so a comparator that returned true for
    // both would fail.
    for (const CASE& c : cases) {
        EXPECT_TRUE(NaturalLess(c.before, c.after)) << c.before << " before " << c.after;
        EXPECT_FALSE(NaturalLess(c.after, c.before)) << c.after << " not before " << c.before;
    }
    // Equal names are not less than each other, as std::sort needs.
    EXPECT_FALSE(NaturalLess("same", "same"));
}

class FolderPicturesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Named after the running test so that tests never share a folder.
        root = fs::temp_directory_path() /
               ("vistrel-folder-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears anything left by an earlier run that stopped before TearDown.
        fs::remove_all(root);
        fs::create_directories(root);
    }
    void TearDown() override { fs::remove_all(root); }

    void Touch(const std::string& name)
    {
        const fs::path path = root / fs::u8path(name);
        fs::create_directories(path.parent_path());
        // A one-byte file, which is enough for the walk to list it.
        std::ofstream(path) << "x";
    }

    // Paths are given relative to the root with forward slashes, so the same expected lists hold
    // on every platform.
    std::vector<std::string> Names(bool subfolders)
    {
        std::vector<std::string> names;
        for (const fs::path& p : FolderPictures(root.u8string(), subfolders))
            names.push_back(fs::relative(p, root).generic_u8string());
        return names;
    }

    fs::path root;
};

// The expected list leaves out names starting with ".", "._" files and the .txt file, and places
// each folder's pictures where its name falls in natural order, so "9/" comes before "10/" and
// digit names before "a.png".
TEST_F(FolderPicturesTest, SubfoldersInTheirPlaceInNaturalOrder)
{
    for (const char* name : {"z-last.jpg", "a.png", "2010/img10.jpg", "2010/img9.jpg", "2009/x.jpg", "10/y.jpg",
                             "9/y.jpg", ".hidden/secret.jpg", "2010/.hidden.jpg", "2010/._img9.jpg", "2010/notes.txt",
                             "2011/deeper/under.jpg"})
        Touch(name);
    const std::vector<std::string> all = {"9/y.jpg",          "10/y.jpg", "2009/x.jpg", "2010/img9.jpg",
                                          "2010/img10.jpg",   "2011/deeper/under.jpg", "a.png", "z-last.jpg"};
    EXPECT_EQ(Names(true), all);
    // Without subfolders only the two pictures at the top remain.
    EXPECT_EQ(Names(false), (std::vector<std::string>{"a.png", "z-last.jpg"}));
}

TEST_F(FolderPicturesTest, LinksThatLoopAreWalkedOnce)
{
    Touch("a/one.jpg");
    std::error_code error;
    // A link from a back to the root makes a loop, and the test is skipped where links cannot be
    // made.
    fs::create_directory_symlink(root, root / "a" / "back", error);
    if (error)
        GTEST_SKIP() << "no symbolic links here: " << error.message();
    // A second way in through b; its error is not checked, and one.jpg must still appear once.
    fs::create_directory_symlink(root / "a", root / "b", error);
    EXPECT_EQ(Names(true), (std::vector<std::string>{"a/one.jpg"}));
}

TEST_F(FolderPicturesTest, AFolderOfMorePicturesThanAShowHoldsIsAnError)
{
    // At the limit the walk takes them all; one past it, it stops with an
    // error that names the way out.
    for (int i = 0; i < SHOW_MAX_BLOCKS; ++i)
        Touch("p/" + std::to_string(i) + ".jpg");
    // Exactly SHOW_MAX_BLOCKS pictures is still allowed.
    EXPECT_EQ(FolderPictures(root.u8string(), true).size(), static_cast<size_t>(SHOW_MAX_BLOCKS));
    // One more picture, in another folder, goes one past the limit.
    Touch("q/one-more.jpg");
    try {
        FolderPictures(root.u8string(), true);
        ADD_FAILURE() << "no error";
    } catch (const ToolError& e) {
        EXPECT_NE(std::string(e.what()).find("more than 16384 pictures"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("--no-subfolders"), std::string::npos) << e.what();
    }
}

TEST_F(FolderPicturesTest, AMissingFolderIsAnError)
{
    // A folder that does not exist throws rather than giving an empty list.
    EXPECT_THROW(FolderPictures((root / "nothing").u8string(), true), ToolError);
}

}  // namespace
