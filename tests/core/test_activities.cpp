// Regulatory activities: which sequences form one, its title, and reopening instead of a second group.

#include "model/dmparse.h"
#include "nav/activities.h"
#include "regional/admintypes.h"

#include "model_builder.h"

#include <gtest/gtest.h>

namespace {

// Each test gets a fresh TDmParse; add() registers a US original-application sequence with
// identifier NDA123 and application number 123, then sets the numbers it relates to.
struct Activities : ::testing::Test {
    TDmParse parse;

    TSubmissionInfo* add(const char* number, QStringList related, const char* date = "2020-01-01") {
        TSubmissionInfo* q = AddModelSequence(parse, QString::fromLatin1(number), QStringLiteral("us"),
                                              QStringLiteral("original-application"), QString::fromLatin1(date));
        q->RelatedSeqNumberList = related;
        q->SubmissionIdentifier = QStringLiteral("NDA123");
        q->ApplicationNumber = QStringLiteral("123");
        return q;
    }
    // Sequence numbers in the order the activity lists its members.
    static QStringList numbers(const TActivity& a) {
        QStringList out;
        for (const TSubmissionInfo* m : a.Members)
            out.append(m->SequenceNumber);
        return out;
    }
};

// 0003 relates to 0001 and 0005 to 0003 (padded with spaces, which must be ignored), while 0002
// stands apart. Choosing any chain member gives the same three, titled from the lowest:
// identifier, number, then date and type in angle brackets.
TEST_F(Activities, AnySequenceOfAChainYieldsTheWholeActivity) {
    TSubmissionInfo* s1 = add("0001", {}, "2019-05-02");
    add("0002", {});
    TSubmissionInfo* s3 = add("0003", {QStringLiteral("0001")});
    TSubmissionInfo* s5 = add("0005", {QStringLiteral(" 0003 ")});
    for (TSubmissionInfo* chosen : {s1, s3, s5}) {
        SCOPED_TRACE(chosen->SequenceNumber.toStdString());
        const TActivity a = BuildActivity(*parse.ApplicationInfo, *chosen);
        EXPECT_EQ(numbers(a), (QStringList{"0001", "0003", "0005"}));
        EXPECT_EQ(a.Title, QStringLiteral("NDA123 - 0001 <2019-05-02 original-application>"));
        EXPECT_EQ(a.Hint, QStringLiteral("0001"));
    }
}

TEST_F(Activities, ASequenceWithoutRelationsIsAnActivityOfItsOwn) {
    add("0001", {});
    // 0009 does not exist, so the relation links nothing; the key joins application and sequence
    // number: "123 - 0002".
    TSubmissionInfo* alone = add("0002", {QStringLiteral("0009")});
    const TActivity a = BuildActivity(*parse.ApplicationInfo, *alone);
    EXPECT_EQ(numbers(a), QStringList{QStringLiteral("0002")});
    EXPECT_EQ(a.Key, QStringLiteral("123 - 0002"));
}

TEST_F(Activities, EuTitlesComeFromTheLowestSequencesEnvelope) {
    parse.ApplicationInfo->Region = QStringLiteral("eu");
    TSubmissionInfo* first = AddModelSequence(parse, QStringLiteral("0000"), QStringLiteral("eu"), "maa", "2020-02-01");
    TSubmissionInfo* second =
        AddModelSequence(parse, QStringLiteral("0001"), QStringLiteral("eu"), "var", "2020-03-01");
    // 0000's envelope carries the application numbers, joined by spaces in the title; 0001's
    // envelope points back to 0000, forming the chain.
    auto e0 = std::make_unique<TEuEnvelope>();
    e0->ApplicationNumbers = {QStringLiteral("EMEA/H/C/1"), QStringLiteral("EMEA/H/C/2")};
    e0->SeqNumber = QStringLiteral("0000");
    first->EuEnvelopeList.push_back(std::move(e0));
    auto e1 = std::make_unique<TEuEnvelope>();
    e1->RelatedSeqNumbers = {QStringLiteral("0000")};
    e1->SeqNumber = QStringLiteral("0001");
    second->EuEnvelopeList.push_back(std::move(e1));
    const TActivity a = BuildActivity(*parse.ApplicationInfo, *second);
    EXPECT_EQ(numbers(a), (QStringList{"0000", "0001"}));
    EXPECT_EQ(a.Title, QStringLiteral("EMEA/H/C/1 EMEA/H/C/2 - 0000 <2020-02-01 maa>"));

    // A version 3 envelope names the number in its submission only, and carries no date.
    first->SubmissionDate.clear();
    TEuEnvelope& v3 = *first->EuEnvelopeList.front();
    v3.ApplicationNumbers.clear();
    v3.SubmissionNumber = QStringLiteral("EMEA/H/C/006123");
    // With no date the brackets hold only the type, and the title uses SubmissionNumber once the
    // application numbers are empty.
    EXPECT_EQ(BuildActivity(*parse.ApplicationInfo, *first).Title, QStringLiteral("EMEA/H/C/006123 - 0000 <maa>"));
}

TEST_F(Activities, ChoosingAPlacedSequenceReopensItsGroup) {
    TSubmissionInfo* s1 = add("0001", {});
    TSubmissionInfo* s3 = add("0003", {QStringLiteral("0001")});
    TSubmissionInfo* other = add("0004", {});
    TActivityList list;
    bool created = false;
    // Open returns the group's index and reports through created whether it had to build one.
    EXPECT_EQ(list.Open(*parse.ApplicationInfo, *s3, &created), 0);
    EXPECT_TRUE(created);
    EXPECT_EQ(list.Open(*parse.ApplicationInfo, *s1, &created), 0);
    EXPECT_FALSE(created) << "0001 already belongs to the first activity";
    ASSERT_EQ(list.Groups.size(), 1u);
    EXPECT_EQ(list.Open(*parse.ApplicationInfo, *other, &created), 1);
    EXPECT_TRUE(created);
    EXPECT_EQ(list.Groups[1].Tag, 1);
    // Every opened member is collected in order: 0001 and 0003 from the first group, 0004 from the
    // second.
    EXPECT_EQ(list.SequenceInAVList, (QStringList{"0001", "0003", "0004"}));

    // Remove takes a tag; the first group's tag is 0, so the second call finds nothing.
    EXPECT_TRUE(list.Remove(0));
    EXPECT_FALSE(list.Remove(0));
    EXPECT_TRUE(list.SequenceInAVList.contains(QStringLiteral("0003"))) << "removed sequences stay listed";
    // Only the tag-1 group remains, at index 0, so the rebuilt group for 0003 is appended at index
    // 1.
    EXPECT_EQ(list.Open(*parse.ApplicationInfo, *s3, &created), 1);
    EXPECT_TRUE(created) << "its group is gone, so a new one is built";
}

TEST_F(Activities, AGroupMadeAfterARemovalGetsATagOfItsOwn) {
    TSubmissionInfo* s1 = add("0001", {});
    TSubmissionInfo* s2 = add("0002", {});
    TSubmissionInfo* s3 = add("0003", {});
    TActivityList list;
    list.Open(*parse.ApplicationInfo, *s1);
    list.Open(*parse.ApplicationInfo, *s2);
    ASSERT_TRUE(list.Remove(0));
    // After tags 0 and 1 were handed out and 0 removed, s3's group must not reuse tag 1, which
    // s2's group still holds.
    list.Open(*parse.ApplicationInfo, *s3);
    ASSERT_EQ(list.Groups.size(), 2u);
    EXPECT_NE(list.Groups[0].Tag, list.Groups[1].Tag);
    // Removing by the new group's tag must not take the older one with it.
    ASSERT_TRUE(list.Remove(list.Groups[1].Tag));
    ASSERT_EQ(list.Groups.size(), 1u);
    EXPECT_EQ(list.Groups[0].Members.front(), s2);
    // IndexOfTag maps a tag to its current position and gives -1 for a tag no group has.
    EXPECT_EQ(list.IndexOfTag(list.Groups[0].Tag), 0);
    EXPECT_EQ(list.IndexOfTag(99), -1);
}

TEST_F(Activities, TheActivityApplicationBorrowsOnlyTheMembers) {
    add("0001", {});
    TSubmissionInfo* s2 = add("0002", {});
    TSubmissionInfo* s4 = add("0004", {QStringLiteral("0002")});
    s4->SubmissionIdentifier = QStringLiteral("NDA999");
    {
        TActivityList list;
        list.Open(*parse.ApplicationInfo, *s4);
        ASSERT_EQ(list.Groups.size(), 1u);
        // The group's application lists only the chain 0002 and 0004, not 0001. It takes the
        // region from the source application and its numbers from the choosing sequence s4.
        const TApplicationInfo& app = *list.Groups[0].App;
        ASSERT_EQ(app.GetSubmissionCount(), 2);
        EXPECT_EQ(app.GetSubmissionBySequenceNum(QStringLiteral("0002")), s2);
        EXPECT_EQ(app.GetSubmissionBySequenceNum(QStringLiteral("0004")), s4);
        EXPECT_EQ(app.GetSubmissionBySequenceNum(QStringLiteral("0001")), nullptr);
        EXPECT_EQ(app.Region, QStringLiteral("us"));
        EXPECT_EQ(app.AUECTDNumber, QStringLiteral("NDA999")) << "the choosing sequence's identifier";
        EXPECT_EQ(app.AUSubmissionNumber, QStringLiteral("0004"));
        // A borrowing list takes no owned sequence: it could not tell which to free.
        auto owned = std::make_unique<TSubmissionInfo>();
        owned->SequenceNumber = QStringLiteral("0007");
        // The refusal returns nullptr and leaves the unique_ptr still owning the sequence.
        EXPECT_EQ(list.Groups[0].App->AddToSubmissionList(owned), nullptr);
        EXPECT_TRUE(owned);
        // Deleting from the borrowing list only unlists the sequence; leaving the scope then frees
        // the groups while the source keeps all three sequences.
        list.Groups[0].App->DeleteSubmissionByIndex(0);
        EXPECT_EQ(list.Groups[0].App->GetSubmissionCount(), 1);
    }
    // The groups are gone; the application's sequences are not.
    ASSERT_EQ(parse.ApplicationInfo->GetSubmissionCount(), 3);
    EXPECT_EQ(parse.ApplicationInfo->GetSubmissionBySequenceNum(QStringLiteral("0002"))->SequenceNumber,
              QStringLiteral("0002"));
    EXPECT_EQ(s4->SubmissionIdentifier, QStringLiteral("NDA999"));
}

} // namespace
