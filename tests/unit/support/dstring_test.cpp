/*
 * Exercises the dstring string type through its functions and its visible capacity field. Tests
 * that need a string hold it in an owned guard, which frees it at scope end, and compare contents
 * through the stored length. The capacity and growth tests pin down exact buffer sizes, so a
 * change to the sizing rules shows up there first. The rest cover appending, editing in place and
 * null arguments.
 */
#include "support/dstring.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

// Owns one dstring for the length of a test.
struct owned {
    dstring* ds;
    explicit owned(dstring* d) : ds(d) {}
    // Runs even when a failed ASSERT leaves the test early. Copying a guard would free the same
    // dstring twice.
    ~owned() { dstring_free(ds); }
    // Reads by length, so bytes behind an embedded NUL are compared too. The guard must hold a
    // string: for null the length is -1, which the cast would turn into a huge size.
    std::string text() const {
        return std::string(dstring_text(ds), static_cast<std::size_t>(dstring_length(ds)));
    }
};

TEST(DstringCapacity, NewRoundsLengthPlusTerminatorToFourWithMinimumTen) {
    struct row {
        const char* text;
        uint32_t capacity;
    };
    // Length plus one is rounded up to a multiple of 4, then raised to 10 if smaller: 9 characters
    // need 10 bytes and get 12, 12 need 13 and get 16, and the empty string gets 10.
    const row rows[] = {{"", 10},
                        {"123456789", 12},
                        {"12345678901", 12},
                        {"123456789012", 16},
                        {"1234567890123456789", 20}};
    for (const row& r : rows) {
        owned s(dstring_new(r.text));
        ASSERT_NE(s.ds, nullptr);
        EXPECT_EQ(s.ds->capacity, r.capacity) << '"' << r.text << '"';
        EXPECT_EQ(s.text(), r.text);
    }
}

TEST(DstringCapacity, AllocTakesAtLeastTen) {
    // Unlike dstring_new, an explicit size is not rounded to 4: 11 stays 11. Negative sizes count
    // as too small, not as errors.
    const int asked[] = {-5, 0, 9, 10, 11, 50};
    const uint32_t given[] = {10, 10, 10, 10, 11, 50};
    for (int i = 0; i < 6; ++i) {
        owned s(dstring_alloc(asked[i]));
        EXPECT_EQ(s.ds->capacity, given[i]) << asked[i];
        EXPECT_EQ(dstring_length(s.ds), 0);
    }
}

TEST(DstringCapacity, CopyIsSizedByTheSourceLength) {
    owned twenty(dstring_new("abcdefghijklmnopqrst"));
    owned copy(dstring_copy(twenty.ds));
    // A copy gets twice the source length, 2 * 20 = 40, where dstring_new would give 24. For "abc"
    // the minimum of 10 applies.
    EXPECT_EQ(copy.ds->capacity, 40u);
    EXPECT_EQ(copy.text(), "abcdefghijklmnopqrst");

    owned short_text(dstring_new("abc"));
    owned short_copy(dstring_copy(short_text.ds));
    EXPECT_EQ(short_copy.ds->capacity, 10u);
    EXPECT_EQ(dstring_copy(nullptr), nullptr);
}

TEST(DstringGrowth, ReserveTakesSmallestMultipleOfCapacityFromTwice) {
    struct row {
        const char* text;  // held before the reserve, in a capacity-10 string
        uint32_t more;
        uint32_t capacity;
    };
    // The need is length + more + 1. With "12345", 14 more need exactly 20, while 15 more need 21
    // and move on to 30. A need of 10 still fits, so nothing grows.
    const row rows[] = {{"", 9, 10},       {"", 10, 20},      {"12345", 14, 20},
                        {"12345", 15, 30}, {"12345", 25, 40}, {"", 1000, 1010}};
    for (const row& r : rows) {
        owned s(dstring_alloc(10));
        dstring_add(s.ds, r.text);
        ASSERT_EQ(dstring_reserve(s.ds, r.more), 0);
        EXPECT_EQ(s.ds->capacity, r.capacity) << r.text << " + " << r.more;
        EXPECT_EQ(s.text(), r.text);
    }
}

TEST(DstringGrowth, AppendsFromTheExamples) {
    owned s(dstring_alloc(10));
    dstring_add(s.ds, "123456789");
    ASSERT_EQ(s.ds->capacity, 10u);
    // Nine characters and the terminator fill the 10 bytes, so one more character forces growth.
    EXPECT_EQ(dstring_add_char(s.ds, 'x'), 0);
    EXPECT_EQ(dstring_length(s.ds), 10);
    EXPECT_EQ(s.ds->capacity, 20u);
    EXPECT_EQ(s.text(), "123456789x");

    owned empty(dstring_alloc(10));
    EXPECT_EQ(dstring_add(empty.ds, "abcdefghijklmnopqrstuvwxy"), 0);
    EXPECT_EQ(empty.ds->capacity, 30u);
    EXPECT_EQ(empty.text(), "abcdefghijklmnopqrstuvwxy");
}

TEST(DstringAppend, ManyCharsKeepEveryByte) {
    owned s(dstring_alloc(0));
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        char ch = static_cast<char>('a' + i % 26);
        ASSERT_EQ(dstring_add_char(s.ds, ch), 0);
        expected += ch;
        // Strictly less, because the terminator needs a byte beyond the length.
        ASSERT_LT(static_cast<uint32_t>(dstring_length(s.ds)), s.ds->capacity);
    }
    EXPECT_EQ(s.text(), expected);
}

TEST(DstringAppend, BytesMayHoldNulAndCountInTheLength) {
    owned s(dstring_new("a"));
    EXPECT_EQ(dstring_add_bytes(s.ds, "b\0c", 3), 0);
    EXPECT_EQ(dstring_length(s.ds), 4);
    EXPECT_EQ(s.text(), std::string("ab\0c", 4));
    EXPECT_EQ(dstring_add_bytes(s.ds, nullptr, 1), -1);
    EXPECT_EQ(dstring_add_bytes(nullptr, "x", 1), -1);
}

TEST(DstringAppend, OtherDstringAndIntegers) {
    owned s(dstring_new("n="));
    EXPECT_EQ(dstring_add_int(s.ds, -42), 0);
    EXPECT_EQ(s.text(), "n=-42");
    dstring_set(s.ds, "");
    // INT32_MIN has no positive int32_t counterpart, so negating it before conversion would
    // overflow.
    dstring_add_int(s.ds, INT32_MIN);
    EXPECT_EQ(s.text(), "-2147483648");

    owned other(dstring_new("tail"));
    dstring_set(s.ds, "head-");
    EXPECT_EQ(dstring_add_ds(s.ds, other.ds), 0);
    EXPECT_EQ(s.text(), "head-tail");
    // A null source counts as nothing to append and succeeds; only a null target is refused.
    EXPECT_EQ(dstring_add_ds(s.ds, nullptr), 0);
    EXPECT_EQ(s.text(), "head-tail");
    EXPECT_EQ(dstring_add_ds(nullptr, other.ds), -1);
}

TEST(DstringAppend, OwnTextSurvivesTheBufferMoving) {
    owned s(dstring_new("0123456789"));  // capacity 12: appending itself grows it
    // The source pointer lies inside the buffer being replaced, so the old text must stay readable
    // until it has been copied.
    EXPECT_EQ(dstring_add(s.ds, dstring_text(s.ds)), 0);
    EXPECT_EQ(s.text(), "01234567890123456789");
    EXPECT_EQ(dstring_add_ds(s.ds, s.ds), 0);
    EXPECT_EQ(s.text(), "0123456789012345678901234567890123456789");
}

TEST(DstringEdit, SetAssignClear) {
    owned s(dstring_new("something long enough to grow"));
    uint32_t capacity = s.ds->capacity;
    EXPECT_EQ(dstring_set(s.ds, "ab"), 0);
    EXPECT_EQ(s.text(), "ab");
    EXPECT_EQ(s.ds->capacity, capacity);

    owned other(dstring_new("xyz"));
    EXPECT_EQ(dstring_assign(s.ds, other.ds), 0);
    EXPECT_EQ(s.text(), "xyz");
    EXPECT_EQ(dstring_assign(s.ds, s.ds), 0);
    EXPECT_EQ(s.text(), "xyz");

    EXPECT_EQ(dstring_clear(s.ds), 0);
    EXPECT_EQ(dstring_length(s.ds), 0);
    EXPECT_EQ(s.ds->capacity, capacity);
    EXPECT_STREQ(dstring_text(s.ds), "");
}

TEST(DstringEdit, SetLengthPadsWithBlanksOrTruncates) {
    owned two(dstring_new("ab"));
    EXPECT_EQ(dstring_set_length(two.ds, 5), 0);
    EXPECT_EQ(two.text(), "ab   ");

    owned seven(dstring_new("abcdefg"));
    uint32_t capacity = seven.ds->capacity;
    EXPECT_EQ(dstring_set_length(seven.ds, 5), 0);
    EXPECT_EQ(seven.text(), "abcde");
    EXPECT_EQ(seven.ds->capacity, capacity);

    // Padding to 30 needs 31 bytes, more than the 10 this string started with, so lengthening must
    // also grow the buffer.
    EXPECT_EQ(dstring_set_length(seven.ds, 30), 0);
    EXPECT_EQ(seven.text(), "abcde" + std::string(25, ' '));
    EXPECT_LT(30u, seven.ds->capacity);
    EXPECT_EQ(dstring_set_length(seven.ds, -1), -1);
    EXPECT_EQ(dstring_length(seven.ds), 30);
}

TEST(DstringNull, RefusedWithoutTouchingAnything) {
    EXPECT_EQ(dstring_text(nullptr), nullptr);
    EXPECT_EQ(dstring_length(nullptr), -1);
    EXPECT_EQ(dstring_free(nullptr), -1);
    EXPECT_EQ(dstring_clear(nullptr), -1);
    EXPECT_EQ(dstring_reserve(nullptr, 1), -1);
    EXPECT_EQ(dstring_set_length(nullptr, 1), -1);
    EXPECT_EQ(dstring_set(nullptr, "x"), -1);
    EXPECT_EQ(dstring_add(nullptr, "x"), -1);
    EXPECT_EQ(dstring_add_char(nullptr, 'x'), -1);
}

}  // namespace
