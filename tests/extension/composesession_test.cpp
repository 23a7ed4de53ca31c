// What a compose session takes from the message it answers, what it logs for each part that is
// missing, and what its window keeps of it; what the handler of listed messages does with them.
#include "api/handleapirequests.h"
#include "chat/chatviewstate.h"
#include "entry/composesessionhandler.h"
#include "entry/mailextension.h"
#include "panel/buttonstatemanager.h"
#include "panel/summarizestatemanager.h"
#include "scriptedbackend.h"
#include "testmessage.h"

namespace {

const QString kArrival = QStringLiteral("x-ms-exchange-crosstenant-originalarrivaltime");
const QString kArrivalTime = QStringLiteral("Mon, 7 Dec 2026 09:00:00 +0000");
const MEHeaderMap kHeaders{{kArrival, {kArrivalTime}},
                           {"message-id", {"<first@example.com>", "<second@x>"}}};

using ComposeSessionTest = ScriptedBackendTest;

TEST_F(ComposeSessionTest, AReplyFillsEveryFieldAndEachMissingPartIsLoggedAndCleared) {
    const struct {
        const char* name;
        bool newMessage = false;
        std::optional<QByteArray> raw = "A: 1\n\nhello";
        std::optional<MEHeaderMap> headers = kHeaders;
        std::optional<QString> token = std::nullopt;
        QString context;
        QString window; // the window's own subject and date, which no earlier session leaves
        QString line;   // one of the lines logged while extracting
    } rows[] = {
        {.name = "a whole reply",
         .raw = "Subject: plans\n\n  word  \n",
         .token = QStringLiteral("token-of-the-user-123"),
         .context =
             "word | Re: plans | alice@example.com | " + kArrivalTime + " | <first@example.com>",
         .window = "Re: plans | " + kArrivalTime,
         .line = "SESSSION FROM CONTENT EMAIL word"},
        {.name = "new message",
         .newMessage = true,
         .context = "- | earlier subject | - | earlier date | -",
         .window = "- | -",
         .line = "No headers found in the original message."},
        {.name = "headers without values, empty token",
         .headers = MEHeaderMap{{kArrival, {}}, {"message-id", {}}},
         .token = QString(),
         .context = "hello | Re: plans | alice@example.com | earlier date | -",
         .window = "Re: plans | -",
         .line = "Message id not found in header"},
    };
    stores_.userDetails.setEmail(QString());
    ReplyEmailManager& context = stores_.replyContext;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        stores_.auth.setAccessToken(row.token);
        std::shared_ptr<TestMessage> message;
        if (!row.newMessage) {
            message = std::make_shared<TestMessage>();
            message->raw = row.raw;
            message->subjectText = QStringLiteral("Re: plans");
            message->from = MEEmailAddress{QStringLiteral("alice@example.com")};
            message->headerMap = row.headers;
        }
        log().clear();
        context = {"earlier@example.com", "earlier subject", "earlier date", "earlier content",
                   "<earlier@example.com>"};
        ComposeSessionHandler handler(services(), {});
        handler.mailComposeSessionDidBegin(TestComposeSession(message));

        const auto joined = [](std::initializer_list<std::optional<QString>> fields) {
            QStringList texts; // "-" for each that is absent
            for (const std::optional<QString>& field : fields) {
                texts << field.value_or("-");
            }
            return texts.join(" | ");
        };
        EXPECT_EQ(joined({context.content, context.subject, context.email, context.date,
                          context.messageId}),
                  row.context);
        const ReplyContext& own = handler.window()->context();
        EXPECT_EQ(joined({own.subject, own.date}), row.window);
        // Lines of the extraction itself, before the session-start fetch.
        const QStringList lines = log().lines();
        const qsizetype fetch = lines.indexOf("CURRENT API URL IN API MANAGER " + base + "/api/v1");
        EXPECT_TRUE(lines.mid(0, fetch).contains(row.line)) << lines.join('\n').toStdString();
        settle(); // details fetched with one token are not filed once another is signed in
    }
    EXPECT_EQ(stores_.userDetails.email(), "me@example.com");
    const std::vector<URLRequest> sent = network().requests();
    ASSERT_EQ(sent.size(), 1U) << "neither an absent nor an empty token is sent";
    EXPECT_EQ(sent[0].headers, (std::vector<std::pair<QByteArray, QByteArray>>{
                                   {"Authorization", "Bearer token-of-the-user-123"}}));
}

TEST_F(ComposeSessionTest, MarsSubjectsAreColouredAndBodiesBecomeTheReplyContent) {
    const std::optional<QString> earlier = QStringLiteral("earlier content");
    const struct {
        QString subject;
        std::optional<QByteArray> raw;
        bool coloured;
        std::optional<QString> content;
    } cases[] = {
        {"Trip to Mars", "A: 1\n\n  word  \n", true, QStringLiteral("word")},
        {"trip to mars", "A: 1\n\n \t\n", false, QString("")},
        {"Hello", "A: 1\n\n\xff", false, earlier},
        {"Hello", std::nullopt, false, earlier},
    };
    const std::optional<MEMessageActionDecision> red =
        MEMessageActionDecision{{MEMessageAction{static_cast<MEMessageColor>(4)}}};
    MailExtension extension(services(), {});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subject.toStdString());
        stores_.replyContext.content = earlier;
        TestMessage message;
        message.subjectText = c.subject;
        message.raw = c.raw;
        std::vector<std::optional<MEMessageActionDecision>> decisions;
        extension.handlerForMessageActions().decideAction(
            message, [&](auto decision) { decisions.push_back(decision); });
        EXPECT_EQ(decisions, (std::vector{c.coloured ? red : std::nullopt}));
        EXPECT_EQ(stores_.replyContext.content, c.content);
    }
}

} // namespace

// Each window keeps the message it was opened on: a later session and a listed message change
// the shared context, not what an open window sends, where it files its results or whose chat
// error it shows.
TEST_F(ComposeSessionTest, TwoWindowsEachSendAndStoreTheirOwnMessage) {
    MailExtension extension(services(), {});
    const auto open = [&](const QString& id, const QByteArray& body) {
        auto message = std::make_shared<TestMessage>();
        message->raw = "Subject: x\n\n" + body;
        message->subjectText = QStringLiteral("Re: x");
        message->headerMap = MEHeaderMap{{"message-id", {id}}};
        std::unique_ptr<MEComposeSessionHandler> handler =
            extension.handlerForComposeSession(TestComposeSession(message));
        handler->mailComposeSessionDidBegin(TestComposeSession(message));
        return static_cast<ComposeSessionHandler&>(*handler).window();
    };
    const std::shared_ptr<ComposeWindow> first = open("<a@x>", "Can we meet on Tuesday?");
    const std::shared_ptr<ComposeWindow> second = open("<b@x>", "Please send the report.");
    TestMessage listed;
    listed.raw = "A: 1\n\nA listed message.";
    extension.handlerForMessageActions().decideAction(listed, [](auto) {});
    EXPECT_EQ(stores_.replyContext.messageId, QString("<b@x>"));
    EXPECT_EQ(stores_.replyContext.content, QString("A listed message."));

    answer("/api/v1/chat/send", 200, R"({"response":"At ten."})");
    ButtonStateManager buttons(*first);
    SummarizeStateManager summary(*first);
    ChatViewState chat(*first);
    buttons.generateReply();
    summary.requestSummary();
    chat.setNewMessageText(QStringLiteral("When?"));
    chat.submitMessage();
    // One question at a time: a second one waits in the field until the first is answered.
    chat.setNewMessageText(QStringLiteral("Where?"));
    chat.submitMessage();
    EXPECT_EQ(chat.newMessageText(), QString("Where?"));
    settle();
    EXPECT_EQ(network().requestsTo("/api/v1/chat/start").size(), 1U);
    EXPECT_TRUE(bodiesSentTo("/api/v1/chat/send").at(0).contains(R"("content":"When?")"));

    for (const auto& [path, field] : {std::pair{"response", R"({"messageId":"<a@x>","content":)"},
                                      {"summarize", R"("content":)"},
                                      {"chat/start", R"("email_content":)"}}) {
        EXPECT_TRUE(bodiesSentTo(QStringLiteral("/api/v1/") + path)
                        .at(0)
                        .contains(QByteArray(field) + R"("Can we meet on Tuesday?")"))
            << path;
    }
    EXPECT_EQ(defaults().string("generateResponse <a@x>"), QString("Tuesday works."));
    EXPECT_EQ(defaults().flag("<a@x>_generateResponse"), true);
    EXPECT_EQ(defaults().string("summarizeResponse <a@x>"), QString("A meeting request."));
    EXPECT_EQ(defaults().flag("<a@x>_summarize"), true);
    EXPECT_TRUE(defaults().data("reply <a@x>").value_or("").contains("At ten."));
    for (const QString& key : defaults().keys()) {
        EXPECT_FALSE(key.contains("<b@x>")) << key.toStdString();
    }
    EXPECT_EQ(second->context().content, QString("Please send the report."));

    // The chat error belongs to the message: shared with another window on it, not with others.
    first->chatError().setText(QStringLiteral("failed"));
    EXPECT_EQ(open("<a@x>", "Again.")->chatError().text(), QString("failed"));
    EXPECT_EQ(second->chatError().text(), std::nullopt);

    // Two new messages have nothing in common, so they share no stored result either.
    const auto compose = [this] {
        ComposeSessionHandler handler(services(), {});
        handler.mailComposeSessionDidBegin(TestComposeSession(nullptr));
        return handler.window();
    };
    const std::shared_ptr<ComposeWindow> firstNew = compose();
    const std::shared_ptr<ComposeWindow> secondNew = compose();
    EXPECT_NE(firstNew->storageId(), secondNew->storageId());
    firstNew->chatError().setText(QStringLiteral("failed"));
    EXPECT_EQ(secondNew->chatError().text(), std::nullopt);
}

// A message without a Message-ID is known by what it says: two such messages never show each
// other's reply or summary, and the same message finds its own again.
TEST_F(ComposeSessionTest, MessagesWithoutAnIdKeepTheirResultsApart) {
    const auto window = [&](const char* content) {
        return ComposeSessionHandler::makeWindow({{}, QString("Re: x"), {}, QString(content), {}},
                                                 services());
    };
    const auto asked = window("Can we meet on Tuesday?");
    ButtonStateManager asking(*asked);
    SummarizeStateManager summarizing(*asked);
    asking.generateReply();
    summarizing.requestSummary();
    settle();
    for (const auto& [content, reply] :
         {std::pair{"Please send the report.", false}, {"Can we meet on Tuesday?", true}}) {
        const auto reopened = window(content);
        ButtonStateManager buttons(*reopened);
        SummarizeStateManager summary(*reopened);
        buttons.loadSavedResponses();
        summary.loadSavedSummary();
        EXPECT_EQ(buttons.generateResponse().has_value(), reply) << content;
        EXPECT_EQ(summary.summarizeResponse().has_value(), reply) << content;
    }
}

// Logging out clears what was kept; a reply, summary, chat answer or user check arriving after
// it is neither shown nor kept again, the token is sent no more, and a chat view left standing
// stores nothing for whoever signs in next.
TEST_F(ComposeSessionTest, ResultsArrivingAfterLogoutAreNotKept) {
    ButtonStateManager buttons(*window_);
    SummarizeStateManager summary(*window_);
    ChatViewState chat(*window_);
    buttons.generateReply();
    summary.requestSummary();
    chat.setNewMessageText(QStringLiteral("When?"));
    chat.submitMessage();
    HandleApiRequests(services())
        .fetchUserDetails(base + "/api/v1/me", "tok",
                          storingUserDetailsIn(services().userDetails, services().auth, "tok"));
    services().auth.logoutPressed();
    settle();
    EXPECT_TRUE(network().requestsTo("/api/v1/summarize").empty()) << "sent after the check";
    EXPECT_EQ(services().userDetails.email(), QString()) << "the user's address kept or filed late";
    services().auth.setAccessToken(QStringLiteral("the next user's"));
    chat.saveMessages();
    EXPECT_EQ(defaults().keys().join(QLatin1Char(' ')).toStdString(), "");
    EXPECT_TRUE(network().requestsTo("/api/v1/chat/send").empty()) << "sent without a token";
    EXPECT_FALSE(buttons.generateResponse() || buttons.isGenerateResponseLoading());
    EXPECT_FALSE(summary.summarizeResponse() || summary.isSummarizeLoading());
}

// A window works with the services it was made with, never with the installed platform's.
TEST_F(ComposeSessionTest, AWindowUsesOnlyTheServicesItWasMadeWith) {
    const TestPlatform aside(nullptr, TestPlatform::Install::aside);
    const TestStores stores(aside.platform());
    UserDefaults& asideDefaults = aside.platform().userDefaults();
    ASSERT_TRUE(asideDefaults.set("selectedApiEndpoint", QString("dev")));
    stores.services.auth.setAccessToken(QStringLiteral("aside-token"));
    aside.network().answer("/api/v1/response",
                           ScriptedAnswer::http(200, R"({"response":"Aside."})"));
    const auto window = ComposeSessionHandler::makeWindow(window_->context(), stores.services);
    ButtonStateManager buttons(*window);
    buttons.generateReply();
    settle(aside);

    EXPECT_TRUE(network().requests().empty());
    ASSERT_EQ(aside.network().requests().size(), 1U);
    EXPECT_EQ(aside.network().requests()[0].headers.back().second, "Bearer aside-token");
    EXPECT_EQ(asideDefaults.string("generateResponse abc"), QString("Aside."));
    EXPECT_EQ(defaults().string("generateResponse abc"), std::nullopt);
    EXPECT_EQ(buttons.toastMessage(), "Response generated successfully.");
}
