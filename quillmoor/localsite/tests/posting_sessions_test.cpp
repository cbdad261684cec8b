/*
 * Checks PostingSessions by itself: a session is opened for one ad path and found again only by
 * its exact key together with that path. The tests take a key from open through find to close,
 * overfill the store to see the oldest sessions dropped, and sample the words it picks. find
 * returns a pointer to the stored session, so a change made through it shows in the next find.
 */
#include "posting_sessions.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <vector>

using namespace quillmoor::localsite;

TEST(PostingSessions, AKeyOpensOnlyItsOwnAdsSession) {
    PostingSessions sessions;
    const std::string key = sessions.open("/texas/austin/post/community/pets", "amber");
    EXPECT_TRUE(std::regex_match(key, std::regex("[0-9a-f]{32}"))) << key;

    PostingSession* session = sessions.find(key, "/texas/austin/post/community/pets");
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->word, "amber");
    EXPECT_FALSE(session->verified);
    session->verified = true;
    EXPECT_TRUE(sessions.find(key, "/texas/austin/post/community/pets")->verified);

    EXPECT_EQ(sessions.find(key, "/texas/dallas/post/community/pets"), nullptr);
    EXPECT_EQ(sessions.find("", "/texas/austin/post/community/pets"), nullptr);
    EXPECT_EQ(sessions.find(key.substr(1), "/texas/austin/post/community/pets"), nullptr);

    sessions.close(key);
    EXPECT_EQ(sessions.find(key, "/texas/austin/post/community/pets"), nullptr);
    sessions.close(key); // closing twice is harmless
}

TEST(PostingSessions, KeysDifferAndTheOldestGoWhenTooManyAreOpen) {
    PostingSessions sessions;
    std::vector<std::string> keys;
    // Two more than fit, so the first two keys are pushed out and keys[2] becomes the oldest still
    // open.
    for (std::size_t n = 0; n < PostingSessions::kMaxOpen + 2; ++n)
        keys.push_back(sessions.open("/a", {}));
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()).size(), keys.size());
    EXPECT_EQ(sessions.find(keys[0], "/a"), nullptr);
    EXPECT_EQ(sessions.find(keys[1], "/a"), nullptr);
    EXPECT_NE(sessions.find(keys[2], "/a"), nullptr);
    EXPECT_NE(sessions.find(keys.back(), "/a"), nullptr);

    // A closed session no longer counts against the limit.
    sessions.close(keys[2]);
    // Closing keys[2] freed one place, which this session takes, so keys[3] stays although it is
    // now the oldest.
    const std::string fresh = sessions.open("/a", {});
    EXPECT_NE(sessions.find(keys[3], "/a"), nullptr);
    EXPECT_NE(sessions.find(fresh, "/a"), nullptr);
}

TEST(PostingSessions, WordsAreFiveLowerCaseLetters) {
    PostingSessions sessions;
    for (int n = 0; n < 50; ++n)
        EXPECT_TRUE(std::regex_match(sessions.pickWord(), std::regex("[a-z]{5}")));
}
