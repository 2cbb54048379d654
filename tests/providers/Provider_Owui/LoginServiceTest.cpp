// Sign-in, linking, merging and logout against the online stand-in.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "OrbwireAPI/Public/User.h"
#include "engine/services/ServiceManager.h"
#include "engine/services/users/AccountMerge.h"
#include "engine/services/users/UserStore.h"
#include "providers/Provider_Facebook/FacebookLogin.h"
#include "providers/Provider_Owui/GoogleLogin.h"
#include "tests/providers/Provider_Owui/OwuiTestSupport.h"

namespace {

using OwuiTesting::EventLog;
using OwuiTesting::ReportLog;
using Tunemoor::Google::ScriptedOutcome;

class LoginServiceTest : public OwuiTesting::OwuiTest {
protected:
    void SetUp() override {
        OwuiTest::SetUp();
        // Listening starts before a test starts the provider, so no event of the sign-in can be
        // missed.
        for (const char* name : {"logged_in", "logged_out", "registered", "linked_account"})
            events.Listen(name);
    }
    ReportLog log;
    EventLog events;
};

TEST_F(LoginServiceTest, FacebookSignInSwitchesSlotZeroAndRecordsTheDevice) {
    Provider_Owui& owui = StartOwui();
    // The key joins the network's prefix to the token granted below. That match makes the identity
    // a known one; a token without such an account takes the link path instead. Google accounts
    // use the prefix oauth:google: in the same way.
    const std::string account = AddAccount("facebook:FB-KNOWN");
    Gantry::User* guest = SlotUser(0);
    owui.LoginWithFacebook(log.Delegate(), {});
    FacebookGrants("FB-KNOWN");
    ASSERT_TRUE(PumpReports(log));
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].flag, 1);
    EXPECT_EQ(log.reports[0].message, "login successful");
    EXPECT_EQ(log.reports[0].detail, "");

    Gantry::User* now = SlotUser(0);
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, guest);
    EXPECT_STREQ(now->GetValue("owid"), account.c_str());
    ASSERT_NE(events.Find("logged_in"), nullptr);
    EXPECT_EQ(events.Find("logged_in")->at("to"), "registered");

    // The record is keyed by device id, so this device's entry is the one under dev-a.
    const Json::Value entry = StoredRecord()["dev-a"];
    EXPECT_EQ(entry["service"].asString(), "facebook");
    EXPECT_EQ(entry["orbwireId"].asString(), account);
    // The test clock is set by hand and not moved here, so the sign-in time and the game's time
    // are both exact and equal.
    EXPECT_EQ(entry["timestamp"].asString(), "2023-11-14 22:13:20");
    EXPECT_EQ(entry["games"]["tunemoor"].asString(), "2023-11-14 22:13:20");
    EXPECT_TRUE(entry["deviceName"].isString());
    // Tokens stay in memory.
    const std::string file = RecordFileText();
    EXPECT_EQ(file.find("FB-KNOWN"), std::string::npos);
    EXPECT_EQ(file.find(now->GetValue("owauth")), std::string::npos);
    // The game's seam sees the signed-in user.
    EXPECT_EQ(Tunemoor::GetOwuiProvider(), &owui);
    ASSERT_NE(owui.GetOrbwireUser(), nullptr);
}

TEST_F(LoginServiceTest, GoogleSignInSwitchesSlotZero) {
    Provider_Owui& owui = StartOwui();
    const std::string account = AddAccount("oauth:google:G-KNOWN");
    // Google's outcome is scripted before the sign-in starts, whereas Facebook's grant is sent
    // after the start, as an answer to it.
    GoogleAnswers(ScriptedOutcome::kToken, "G-KNOWN");
    owui.LoginWithGoogle(log.Delegate(), {});
    ASSERT_TRUE(PumpReports(log));
    EXPECT_EQ(log.reports[0].flag, 1);
    EXPECT_EQ(log.reports[0].message, "google login successful");
    EXPECT_STREQ(SlotUser(0)->GetValue("owid"), account.c_str());
    EXPECT_EQ(StoredRecord()["dev-a"]["service"].asString(), "google");
}

// How the merge offer is answered.
enum class MergeAnswer { kStartAtOnce, kAccept, kDecline, kAcceptAfterGuestTokenRevoked };

// What the user store's listeners (the game's among them) hear of merges.
std::vector<int> g_loginMergeReports;
// A free function has no object to write into, so the results go to the global list. The list
// outlives a test, so each run has to clear it before it listens.
void RecordLoginMergeReport(void*, int result) {
    g_loginMergeReports.push_back(result);
}

// Each parameter pairs an answer to the merge offer with the detail text that the sign-in's report
// must then carry.
class MergeTest : public LoginServiceTest,
                  public ::testing::WithParamInterface<std::pair<MergeAnswer, const char*>> {
public:
    // Public because the test body lives in a class derived from this one, and C++ would not let
    // it form &MergeTest::Offered if the method were protected.
    void Offered(AccountMerge* merge) { offered = merge; }
    AccountMerge* offered = nullptr;
};

// The sign-in itself succeeds with all four answers: flag and message stay the same, and only the
// detail tells what became of the merge. A declined or failed merge must not turn the sign-in into
// a failure.
TEST_P(MergeTest, TheMergeOfferEndsTheSignInReport) {
    const auto [answer, detail] = GetParam();
    Provider_Owui& owui = StartOwui();
    const std::string account = AddAccount("facebook:FB-MERGE");
    // The guest's id and token are copied now, because after the sign-in slot 0 holds another user
    // and these values could no longer be read from it.
    const std::string guestId = SlotUser(0)->GetValue("owid");
    const std::string guestToken = SlotUser(0)->GetValue("owauth");
    standin->Control("{\"doMerge\":true}");
    Gantry::UserStore* users = Gantry::ServiceManager::GetInstance().GetUserStore();
    ASSERT_NE(users, nullptr);
    g_loginMergeReports.clear();
    users->AddListener(Gantry::UserStore::MergeListener(&RecordLoginMergeReport));
    Tunemoor::AccountConflictDelegate handler;
    // For kStartAtOnce the handler stays empty, so nobody is asked and the merge starts by itself.
    if (answer != MergeAnswer::kStartAtOnce)
        handler = Tunemoor::AccountConflictDelegate(this, &MergeTest::Offered);
    owui.LoginWithFacebook(log.Delegate(), handler);
    FacebookGrants("FB-MERGE");
    if (answer != MergeAnswer::kStartAtOnce) {
        ASSERT_TRUE(Pump([&] { return offered != nullptr; }));
        EXPECT_TRUE(log.reports.empty());  // the player is still deciding
        if (answer == MergeAnswer::kDecline) offered->Decline();
        // The guest's token is revoked between the offer and the start. The merge is therefore
        // accepted but then fails at the service, while the sign-in, which does not rest on that
        // token, still stands.
        if (answer == MergeAnswer::kAcceptAfterGuestTokenRevoked)
            standin->Control("{\"revokeToken\":\"" + guestToken + "\"}");
        if (answer != MergeAnswer::kDecline) offered->Start();
    }
    ASSERT_TRUE(PumpReports(log));
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].flag, 1);
    EXPECT_EQ(log.reports[0].message, "login successful");
    EXPECT_EQ(log.reports[0].detail, detail);
    // The expected text also decides what the service must have stored: the guest account is
    // marked as merged for the first two answers and unmarked for the other two. This checks the
    // effect and not only the wording of the report.
    const bool merged = std::string(detail) == "merge successful";
    EXPECT_EQ(Account(guestId).isMember("mergedInto"), merged);
    if (merged) {
        EXPECT_EQ(Account(guestId)["mergedInto"].asString(), account);
    }
    // The sign-in's merge is the login service's own: the store's listeners hear nothing of it.
    EXPECT_TRUE(g_loginMergeReports.empty());
    users->RemoveListener(Gantry::UserStore::MergeListener(&RecordLoginMergeReport));
}

// kStartAtOnce and kAccept differ only in who starts the merge, so both expect the same detail.
INSTANTIATE_TEST_SUITE_P(Answers, MergeTest,
                         ::testing::Values(std::make_pair(MergeAnswer::kStartAtOnce, "merge successful"),
                                           std::make_pair(MergeAnswer::kAccept, "merge successful"),
                                           std::make_pair(MergeAnswer::kDecline, "merge not attempted"),
                                           std::make_pair(MergeAnswer::kAcceptAfterGuestTokenRevoked,
                                                          "merge failed")));

// The player takes long over the offer: the sign-in waits for the answer, and
// a merge started from the screen after minutes still merges.
TEST_F(LoginServiceTest, AnOfferAnsweredLateIsStillMerged) {
    Provider_Owui& owui = StartOwui();
    AddAccount("facebook:FB-SLOW");
    const std::string guestId = SlotUser(0)->GetValue("owid");
    standin->Control("{\"doMerge\":true}");
    struct Offers {
        void Offered(AccountMerge* merge) { offered = merge; }
        AccountMerge* offered = nullptr;
    } offers;
    owui.LoginWithFacebook(log.Delegate(), Tunemoor::AccountConflictDelegate(&offers, &Offers::Offered));
    FacebookGrants("FB-SLOW");
    ASSERT_TRUE(Pump([&] { return offers.offered != nullptr; }));
    // The offer is held through a reference for the long wait and asked for its merge again before
    // the start. If the merge did not last until then, the null check below stops the test.
    const AccountMergeRef shown(offers.offered);
    // Three times the operation's time-out goes by, followed by 200 updates in which a time-out
    // would have to show. While the offer is open it must not fire: no report comes, and the
    // operation keeps running, which also keeps other sign-ins out.
    clock.AdvanceSeconds(static_cast<double>(ModalAsyncOperation::GetTimeoutSeconds()) * 3.0);
    for (int i = 0; i < 200; ++i) Gantry::ServiceManager::GetInstance().Update();
    EXPECT_TRUE(log.reports.empty());
    EXPECT_TRUE(ModalAsyncOperation::GetInstance().IsRunning());

    AccountMerge* late = shown.Get();
    ASSERT_NE(late, nullptr);
    late->Start();  // what the conflict screen does
    ASSERT_TRUE(PumpReports(log));
    EXPECT_EQ(log.reports[0].message, "login successful");
    EXPECT_EQ(log.reports[0].detail, "merge successful");
    EXPECT_TRUE(Account(guestId).isMember("mergedInto"));
}

// No account is added for FB-NEW, so the login finds none and the service links the identity to
// the guest instead. The guest keeps its id and its slot, and the report says registered rather
// than login successful.
TEST_F(LoginServiceTest, AnUnknownIdentityIsLinkedToTheGuest) {
    Provider_Owui& owui = StartOwui();
    const std::string guestId = SlotUser(0)->GetValue("owid");
    owui.LoginWithFacebook(log.Delegate(), {});
    FacebookGrants("FB-NEW");
    ASSERT_TRUE(PumpReports(log));
    EXPECT_EQ(log.reports[0].flag, 1);
    EXPECT_EQ(log.reports[0].message, "facebook registered");
    ASSERT_NE(events.Find("registered"), nullptr);
    EXPECT_EQ(events.Find("registered")->at("account_type"), "facebook");
    EXPECT_STREQ(SlotUser(0)->GetValue("owid"), guestId.c_str());  // no switch
    // The link must be visible on both sides of the provider: in the library's user and in the
    // user handed to the game.
    EXPECT_TRUE(LibraryUserOf(0)->IsLinkedAccount("facebook"));
    EXPECT_TRUE(owui.GetOrbwireUser()->HasLinkedAccount("facebook"));
    // The identity now signs into the same account.
    EXPECT_EQ(Account(guestId)["user"]["linkedAccounts"]["facebook"].asInt(), 1);
}

// The operation runs until the link's answer: a sign-in started while the
// link is out is refused, and the link reports to its own caller, not to
// the caller of a flow started after it.
TEST_F(LoginServiceTest, TheLinkReportsToItsOwnCallerAndAStartWhileItIsOutIsRefused) {
    Provider_Owui& owui = StartOwui();
    owui.LoginWithFacebook(log.Delegate(), {});
    FacebookGrants("FB-LINKING");
    // The providers update in registration order, the online one first: the
    // link sent in this frame's poll is not answered before the next frame.
    ASSERT_TRUE(Pump([&] { return Service().GetFacebookState() == OwuiLoginService::kLinking; }));
    ReportLog later;
    // Google is scripted to stay pending. If the second start were let through, its state would
    // leave kIdle and stay there, and the last check of the test would catch it.
    GoogleAnswers(ScriptedOutcome::kPending);
    owui.LoginWithGoogle(later.Delegate(), {});
    ASSERT_TRUE(PumpReports(log));
    // The first caller has its report already. The extra frames give a wrong second report, or one
    // to the later caller, time to arrive.
    for (int i = 0; i < 20; ++i) Gantry::ServiceManager::GetInstance().Update();
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].message, "facebook registered");
    EXPECT_TRUE(later.reports.empty());
    EXPECT_EQ(Service().GetGoogleState(), OwuiLoginService::kIdle);
}

// A link result of the other network (the user's Google link made elsewhere)
// while a Facebook link is out is not the running flow's answer, even when
// the Google flow ran before and ended unauthorised.
TEST_F(LoginServiceTest, ALinkResultOfAFlowNotLinkingIsNotReported) {
    Provider_Owui& owui = StartOwui();
    ReportLog google;
    GoogleAnswers(ScriptedOutcome::kPending);
    owui.LoginWithGoogle(google.Delegate(), {});
    // Coming back to the foreground without an answer ends the pending Google sign-in as not
    // authorised.
    Gantry::ApplicationEvents::GetInstance().OnWillEnterForeground.Raise();
    ASSERT_TRUE(PumpReports(google));
    ASSERT_EQ(google.reports[0].message, "google did not authorize");
    // The point of the set-up: Google's state is not idle although its flow has reported. A
    // leftover state like this must not pass for a link that is still out.
    ASSERT_NE(Service().GetGoogleState(), OwuiLoginService::kIdle);

    owui.LoginWithFacebook(log.Delegate(), {});
    FacebookGrants("FB-OTHER");
    ASSERT_TRUE(Pump([&] { return Service().GetFacebookState() == OwuiLoginService::kLinking; }));
    // The result is delivered by hand while Facebook's link is out, with code 0 for success.
    // Neither log may take it for its own: the one report that log gets must come from the
    // Facebook link's real answer, and google keeps its single old report.
    Service().OnLinkOAuth(LibraryUserOf(0), 0, nullptr);
    ASSERT_TRUE(PumpReports(log));
    for (int i = 0; i < 20; ++i) Gantry::ServiceManager::GetInstance().Update();
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].message, "facebook registered");
    EXPECT_EQ(google.reports.size(), 1u);
}

// An auth request that fails without the service's answer ends the same way
// as "no such account": the link path runs, and its own failure is reported.
TEST_F(LoginServiceTest, AnAuthRequestLostOnTheWayTakesTheLinkPath) {
    Provider_Owui& owui = StartOwui();
    owui.LoginWithFacebook(log.Delegate(), {});
    // The service dies after the start but before the grant, so the login request that follows the
    // grant is the one that gets lost.
    standin->Kill();  // every request now fails at the transport
    FacebookGrants("FB-LOST");
    ASSERT_TRUE(PumpReports(log));
    ASSERT_EQ(log.reports.size(), 1u);
    EXPECT_EQ(log.reports[0].flag, 0);
    // Only the wrong text is ruled out here. That text belongs to replies that arrive but lack a
    // usable id or token, and here no reply arrives at all.
    EXPECT_NE(log.reports[0].message, "failed to retrieve auth token");
    // The registered event is there although the link failed, so it marks the start of a link and
    // not its success. A listener cannot take it as proof that the account is linked.
    ASSERT_NE(events.Find("registered"), nullptr);
    EXPECT_EQ(events.Find("registered")->at("account_type"), "facebook");
    EXPECT_EQ(Service().GetFacebookState(), OwuiLoginService::kLinkReported);
}

TEST_F(LoginServiceTest, LogoutPutsAGuestIntoSlotZeroAndKeepsOnlyTheGames) {
    Provider_Owui& owui = StartOwui();
    AddAccount("facebook:FB-OUT");
    owui.LoginWithFacebook(log.Delegate(), {});
    FacebookGrants("FB-OUT");
    ASSERT_TRUE(PumpReports(log));
    ASSERT_EQ(log.reports[0].flag, 1);
    // The new member's synchronisation has to be through before the logout is tried; a logout by a
    // guest would only report that no user is logged in.
    ASSERT_TRUE(SyncMember());
    // Both users are held by counted references. The logout replaces them in the slot, yet the
    // test still compares the old user afterwards and reads the old online user's token.
    Gantry::SmartPtr<Gantry::User> member(SlotUser(0));
    Orbwire::RefPtr<Orbwire::User> online(LibraryUserOf(0));
    ASSERT_TRUE(online);

    owui.Logout(log.Delegate());
    // The log already holds the sign-in's report, so the wait is for two, and the logout's report
    // is the one at index 1.
    ASSERT_TRUE(PumpReports(log, 2));
    EXPECT_EQ(log.reports[1].flag, 1);
    EXPECT_EQ(log.reports[1].message, "logout success");
    ASSERT_NE(SlotUser(0), nullptr);
    EXPECT_NE(SlotUser(0), member.Get());
    EXPECT_EQ(online->GetAuthToken(), nullptr);
    ASSERT_NE(events.Find("logged_out"), nullptr);
    EXPECT_EQ(events.Find("logged_out")->at("to"), "guest");
    EXPECT_EQ(events.Find("logged_out")->at("from"), "registered");
    const Json::Value entry = StoredRecord()["dev-a"];
    // The service, account id, time and device name of the sign-in are gone from the entry; the
    // games stay, so the device's entry is emptied but not deleted.
    EXPECT_EQ(entry.getMemberNames(), std::vector<std::string>{"games"});
    EXPECT_TRUE(entry["games"].isMember("tunemoor"));
}

// Every report of the status table, each from the situation that gives it.
enum class Situation {
    kFacebookWhileSignedIn,
    kGoogleWhileSignedIn,
    kFacebookRefused,
    kGoogleError,
    kGoogleNoToken,
    kReplyWithoutToken,
    kReplyWithEmptyToken,
    kReplyWithEmptyId,
    kReplyWithHugeToken,
    kServiceUnreachable,
    kFacebookKnown,
    kGoogleKnown,
    kFacebookNoOnlineUser,
    kGoogleNoOnlineUser,
    kFacebookAlreadyLinked,
    kGoogleAlreadyLinked,
    kFacebookNew,
    kGoogleNew,
    kLogoutAsGuest,
    kLogoutUnreachable,
    kLogout,
};

// One row of the table: the flag is 1 for success and 0 for failure, and the message is compared
// as a whole.
struct StatusRow {
    Situation situation;
    int32_t flag;
    const char* message;
};

// Run brings about one situation and makes the call under test with log as its caller. Sign-ins
// needed only as preparation report elsewhere, so log must end up with exactly one report.
class StatusTableTest : public LoginServiceTest, public ::testing::WithParamInterface<StatusRow> {
protected:
    void SignInWithFacebook(Provider_Owui& owui) {
        AddAccount("facebook:FB-MEMBER");
        // A log of its own keeps the preparing sign-in out of the count. Its report has to arrive
        // before this method returns, because the delegate points at this local object.
        ReportLog first;
        owui.LoginWithFacebook(first.Delegate(), {});
        FacebookGrants("FB-MEMBER");
        ASSERT_TRUE(PumpReports(first));
        ASSERT_EQ(first.reports[0].flag, 1);
        ASSERT_TRUE(SyncMember());
    }
    // The guest's next synchronisation says it links this service without being a member.
    void GuestLinks(const char* service) {
        // The reply must carry the guest's own id. For id 7 and facebook it reads
        // {"nextResult":{"user":{"orbwireId":"7","isMember":false,"linkedAccounts":{"facebook":1}}}}.
        const std::string id = SlotUser(0)->GetValue("owid");
        standin->Control(std::string("{\"nextResult\":{\"user\":{\"orbwireId\":\"") + id +
                         "\",\"isMember\":false,\"linkedAccounts\":{\"" + service + "\":1}}}}");
    }
    // Slot 0 empty: the auth request goes out at once, for no online user.
    void EmptySlotZero() { Store().ClearSlot(0, Gantry::SaveMode::kNoSave); }

    // The order inside a case matters: accounts, prepared replies and Google's outcome come before
    // the start, and Facebook's redirect comes after it.
    void Run(Situation situation, Provider_Owui& owui) {
        switch (situation) {
            case Situation::kFacebookWhileSignedIn:
                SignInWithFacebook(owui);
                owui.LoginWithFacebook(log.Delegate(), {});
                break;
            // The member came in through Facebook and tries Google, so the refusal goes by being
            // signed in at all and not by the network.
            case Situation::kGoogleWhileSignedIn:
                SignInWithFacebook(owui);
                owui.LoginWithGoogle(log.Delegate(), {});
                break;
            case Situation::kFacebookRefused:
                owui.LoginWithFacebook(log.Delegate(), {});
                FacebookRedirect("error=access_denied");
                break;
            case Situation::kGoogleError:
                GoogleAnswers(ScriptedOutcome::kError);
                owui.LoginWithGoogle(log.Delegate(), {});
                break;
            case Situation::kGoogleNoToken:
                GoogleAnswers(ScriptedOutcome::kNoToken);
                owui.LoginWithGoogle(log.Delegate(), {});
                break;
            case Situation::kReplyWithoutToken:
                AddAccount("facebook:FB-X");
                // With a guest in slot 0 a synchronisation would go out before the login and use
                // up the prepared reply. With the slot empty, the login request is the next one
                // and receives it.
                EmptySlotZero();
                standin->Control("{\"nextResult\":{\"id\":\"9\"}}");
                owui.LoginWithFacebook(log.Delegate(), {});
                FacebookGrants("FB-X");
                break;
            case Situation::kReplyWithEmptyToken:
                // An empty token signs into nothing: taken as success, slot 0
                // would hold an account that no request can reach.
                AddAccount("facebook:FB-X");
                EmptySlotZero();
                standin->Control("{\"nextResult\":{\"id\":\"9\",\"token\":\"\"}}");
                owui.LoginWithFacebook(log.Delegate(), {});
                FacebookGrants("FB-X");
                break;
            case Situation::kReplyWithEmptyId:
                // Nor does an empty id: no request could name the account.
                AddAccount("facebook:FB-X");
                EmptySlotZero();
                standin->Control("{\"nextResult\":{\"id\":\"\",\"token\":\"T\"}}");
                owui.LoginWithFacebook(log.Delegate(), {});
                FacebookGrants("FB-X");
                break;
            case Situation::kReplyWithHugeToken:
                AddAccount("oauth:google:G-X");
                EmptySlotZero();
                // The token has 1 << 20, that is 1,048,576, characters. Its size alone must not
                // fail the sign-in, so this row expects success.
                standin->Control("{\"nextResult\":{\"id\":\"9\",\"token\":\"" + std::string(1 << 20, 't') +
                                 "\"}}");
                GoogleAnswers(ScriptedOutcome::kToken, "G-X");
                owui.LoginWithGoogle(log.Delegate(), {});
                break;
            case Situation::kServiceUnreachable:
                standin.reset();
                owui.LoginWithFacebook(log.Delegate(), {});
                FacebookGrants("FB-X");
                break;
            case Situation::kFacebookKnown:
                AddAccount("facebook:FB-KNOWN");
                owui.LoginWithFacebook(log.Delegate(), {});
                FacebookGrants("FB-KNOWN");
                break;
            case Situation::kGoogleKnown:
                AddAccount("oauth:google:G-KNOWN");
                GoogleAnswers(ScriptedOutcome::kToken, "G-KNOWN");
                owui.LoginWithGoogle(log.Delegate(), {});
                break;
            // There is no account for the identity and no user in slot 0 to link it to, so the
            // link path ends in an error before a link starts.
            case Situation::kFacebookNoOnlineUser:
                EmptySlotZero();
                owui.LoginWithFacebook(log.Delegate(), {});
                FacebookGrants("FB-NEW");
                break;
            case Situation::kGoogleNoOnlineUser:
                EmptySlotZero();
                GoogleAnswers(ScriptedOutcome::kToken, "G-NEW");
                owui.LoginWithGoogle(log.Delegate(), {});
                break;
            // The login's first synchronisation picks up the prepared reply, so the guest already
            // counts as linked when the unknown identity reaches the link path.
            case Situation::kFacebookAlreadyLinked:
                GuestLinks("facebook");
                owui.LoginWithFacebook(log.Delegate(), {});
                FacebookGrants("FB-NEW");
                break;
            case Situation::kGoogleAlreadyLinked:
                GuestLinks("google");
                GoogleAnswers(ScriptedOutcome::kToken, "G-NEW");
                owui.LoginWithGoogle(log.Delegate(), {});
                break;
            case Situation::kFacebookNew:
                owui.LoginWithFacebook(log.Delegate(), {});
                FacebookGrants("FB-NEW");
                break;
            case Situation::kGoogleNew:
                GoogleAnswers(ScriptedOutcome::kToken, "G-NEW");
                owui.LoginWithGoogle(log.Delegate(), {});
                break;
            case Situation::kLogoutAsGuest:
                owui.Logout(log.Delegate());
                break;
            case Situation::kLogoutUnreachable:
                SignInWithFacebook(owui);
                standin.reset();
                owui.Logout(log.Delegate());
                break;
            case Situation::kLogout:
                SignInWithFacebook(owui);
                owui.Logout(log.Delegate());
                break;
        }
    }
};

TEST_P(StatusTableTest, EachSituationReportsItsStatusOnce) {
    const StatusRow row = GetParam();
    Provider_Owui& owui = StartOwui();
    Run(row.situation, owui);
    ASSERT_TRUE(PumpReports(log)) << row.message;
    // A few more frames: nothing reports twice.
    for (int i = 0; i < 20; ++i) Gantry::ServiceManager::GetInstance().Update();
    ASSERT_EQ(log.reports.size(), 1u) << row.message;
    EXPECT_EQ(log.reports[0].flag, row.flag);
    EXPECT_EQ(log.reports[0].message, row.message);
    EXPECT_EQ(log.reports[0].detail, "");
    // The report alone is not enough: an operation still running would refuse the next sign-in or
    // logout.
    EXPECT_FALSE(ModalAsyncOperation::GetInstance().IsRunning());
    // Only a sign-in the service did not know, or whose auth request got no
    // answer, starts a link.
    const bool links = (row.flag == 1 && std::string(row.message).find("registered") != std::string::npos) ||
                       row.situation == Situation::kServiceUnreachable;
    // The two events are added up because a link may raise either one, but only once. A new
    // identity gives 1, an already linked one gives 0, and an unreachable service gives 1 even
    // though its flag is 0.
    EXPECT_EQ(events.Count("registered") + events.Count("linked_account"), links ? 1 : 0);
}

// Each Situation has one row here, in the order of the enum. A value added there needs a case in
// Run and a row in this list, or no test will ever reach it.
INSTANTIATE_TEST_SUITE_P(
    Rows, StatusTableTest,
    ::testing::Values(StatusRow{Situation::kFacebookWhileSignedIn, 0, "user already logged in"},
                      StatusRow{Situation::kGoogleWhileSignedIn, 0, "user already logged in"},
                      StatusRow{Situation::kFacebookRefused, 0, "facebook did not authorize"},
                      StatusRow{Situation::kGoogleError, 0, "google did not authorize"},
                      StatusRow{Situation::kGoogleNoToken, 0, "google did not authorize"},
                      StatusRow{Situation::kReplyWithoutToken, 0, "failed to retrieve auth token"},
                      StatusRow{Situation::kReplyWithEmptyToken, 0, "failed to retrieve auth token"},
                      StatusRow{Situation::kReplyWithEmptyId, 0, "failed to retrieve auth token"},
                      StatusRow{Situation::kReplyWithHugeToken, 1, "google login successful"},
                      StatusRow{Situation::kServiceUnreachable, 0, "error"},
                      StatusRow{Situation::kFacebookKnown, 1, "login successful"},
                      StatusRow{Situation::kGoogleKnown, 1, "google login successful"},
                      StatusRow{Situation::kFacebookNoOnlineUser, 0, "error registering facebook user"},
                      StatusRow{Situation::kGoogleNoOnlineUser, 0, "error registering google user"},
                      StatusRow{Situation::kFacebookAlreadyLinked, 0, "facebook already linked"},
                      StatusRow{Situation::kGoogleAlreadyLinked, 0, "google already linked"},
                      StatusRow{Situation::kFacebookNew, 1, "facebook registered"},
                      StatusRow{Situation::kGoogleNew, 1, "google registered"},
                      StatusRow{Situation::kLogoutAsGuest, 0, "no user is logged in"},
                      StatusRow{Situation::kLogoutUnreachable, 0, "failed to logout"},
                      StatusRow{Situation::kLogout, 1, "logout success"}));

}  // namespace
