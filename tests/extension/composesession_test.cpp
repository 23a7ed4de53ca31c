#include "composesessionhandler.h"
#include "scriptedbackend.h"
#include "testmessage.h"

namespace {

const QString kArrival = QStringLiteral("x-ms-exchange-crosstenant-originalarrivaltime");
const QString kArrivalTime = QStringLiteral("Mon, 7 Dec 2026 09:00:00 +0000");
const QString kSignedOut = QStringLiteral("Acess token is empty. User need to be logged in.");
const QString kFromAlice = QStringLiteral("getting email address from apple alice@example.com");
const MEHeaderMap kHeaders{{kArrival, {kArrivalTime}},
                           {"message-id", {"<first@example.com>", "<second@x>"}}};

class ComposeSessionTest : public ScriptedBackendTest {
protected:
    ComposeSessionTest() { AuthManager::shared().setAccessToken(std::nullopt); }

    /// Begins a session answering `original` (a new message when null), over earlier values.
    void begin(std::shared_ptr<const MEMessage> original) {
        log().clear();
        ReplyEmailManager& context = ReplyEmailManager::shared();
        context.email = QStringLiteral("earlier@example.com");
        context.subject = QStringLiteral("earlier subject");
        context.date = QStringLiteral("earlier date");
        context.content = QStringLiteral("earlier content");
        context.messageId = QStringLiteral("<earlier@example.com>");
        ComposeSessionHandler({}).mailComposeSessionDidBegin(
            TestComposeSession(std::move(original)));
    }

    /// Content, subject, sender, date and message id, "-" for each that is absent.
    [[nodiscard]] static QString context() {
        const ReplyEmailManager& c = ReplyEmailManager::shared();
        QStringList fields;
        for (const std::optional<QString>& field :
             {c.content, c.subject, c.email, c.date, c.messageId}) {
            fields << field.value_or("-");
        }
        return fields.join(" | ");
    }

    /// Lines written by the extraction itself, before the session-start fetch.
    [[nodiscard]] QStringList extractionLines() const {
        QStringList lines = log().lines();
        const qsizetype fetch = lines.indexOf("CURRENT API URL IN API MANAGER " + base + "/api/v1");
        EXPECT_GE(fetch, 0) << "the session-start fetch did not run";
        return lines.mid(0, fetch);
    }
};

TEST_F(ComposeSessionTest, ReplyFillsEveryFieldAndFetchesTheUser) {
    UserDetailsManager::shared().setEmail(QString());
    AuthManager::shared().setAccessToken(QStringLiteral("token-of-the-user-123"));
    auto message = std::make_shared<TestMessage>();
    message->raw = "Subject: plans\n\n  word  \n";
    message->subjectText = QStringLiteral("Re: plans");
    message->from = MEEmailAddress{QStringLiteral("alice@example.com")};
    message->headerMap = kHeaders;
    begin(message);

    EXPECT_EQ(context(),
              "word | Re: plans | alice@example.com | " + kArrivalTime + " | <first@example.com>");
    EXPECT_EQ(extractionLines(), (QStringList{"SESSSION FROM CONTENT EMAIL word", kFromAlice}));
    settle();
    EXPECT_EQ(UserDetailsManager::shared().email(), "me@example.com");
    EXPECT_EQ(network().requestsTo("/api/v1/me").at(0).headers,
              (std::vector<std::pair<QByteArray, QByteArray>>{
                  {"Authorization", "Bearer token-of-the-user-123"}}));
}

TEST_F(ComposeSessionTest, EachMissingPartIsLoggedAndClearedWhileSubjectAndDateStay) {
    MEHeaderMap many{{"Message-ID", {"<wrong-case@x>"}}, {"message-id", {"<right@x>"}}};
    for (int i = 0; i < 5000; ++i) {
        many.emplace(QStringLiteral("x-header-%1").arg(i), QStringList{QString::number(i)});
    }
    const QString earlier = QStringLiteral("earlier subject | - | earlier date");
    const QString fromAlice = " | Re: plans | alice@example.com | " + kArrivalTime;
    const struct {
        const char* name;
        bool newMessage = false;
        std::optional<QByteArray> raw = "A: 1\n\nhello";
        QString subject = QStringLiteral("Re: plans");
        QString sender = QStringLiteral("alice@example.com");
        std::optional<MEHeaderMap> headers = kHeaders;
        std::optional<QString> token = std::nullopt;
        QString context;
        QStringList lines;
    } rows[] = {
        {.name = "new message",
         .newMessage = true,
         .context = "- | " + earlier + " | -",
         .lines = {"No subject found in the original message.",
                   "No email address found in the original message.",
                   "No headers found in the original message.", "Email address is empty.",
                   "Message content is empty.", "Session message id is empty.", kSignedOut}},
        {.name = "not UTF-8",
         .raw = "Subject: \xff\n\nbody",
         .context = "-" + fromAlice + " | <first@example.com>",
         .lines = {kFromAlice, "Message content is empty.", kSignedOut}},
        {.name = "no raw data",
         .raw = std::nullopt,
         .context = "-" + fromAlice + " | <first@example.com>",
         .lines = {kFromAlice, "Message content is empty.", kSignedOut}},
        {.name = "white-space body",
         .raw = "Subject: plans\n\n \t \n",
         .context = "-" + fromAlice + " | <first@example.com>",
         .lines = {"SESSSION FROM CONTENT EMAIL ", kFromAlice, "Message content is empty.",
                   kSignedOut}},
        {.name = "empty sender and subject",
         .subject = QString(),
         .sender = QString(),
         .context = "hello |  | - | " + kArrivalTime + " | <first@example.com>",
         .lines = {"SESSSION FROM CONTENT EMAIL hello", "getting email address from apple ",
                   "Email address is empty.", kSignedOut}},
        {.name = "a date header but no arrival header",
         .headers = MEHeaderMap{{"date", {"Sun, 6 Dec 2026"}}, {"message-id", {"<m@x>"}}},
         .context = "hello | Re: plans | alice@example.com | earlier date | <m@x>",
         .lines = {"SESSSION FROM CONTENT EMAIL hello", kFromAlice, "Date header not found",
                   kSignedOut}},
        {.name = "headers without values",
         .headers = MEHeaderMap{{kArrival, {}}, {"message-id", {}}},
         .context = "hello | Re: plans | alice@example.com | earlier date | -",
         .lines = {"SESSSION FROM CONTENT EMAIL hello", kFromAlice, "Date header not found",
                   "Message id not found in header", "Session message id is empty.", kSignedOut}},
        {.name = "no headers, empty token",
         .headers = MEHeaderMap{},
         .token = QString(),
         .context = "hello | Re: plans | alice@example.com | earlier date | -",
         .lines = {"SESSSION FROM CONTENT EMAIL hello", kFromAlice, "Date header not found",
                   "Message id not found in header", "Session message id is empty."}},
        {.name = "thousands of headers, looked up by exact name",
         .headers = many,
         .context = "hello | Re: plans | alice@example.com | earlier date | <right@x>",
         .lines = {"SESSSION FROM CONTENT EMAIL hello", kFromAlice, "Date header not found",
                   kSignedOut}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        AuthManager::shared().setAccessToken(row.token);
        std::shared_ptr<TestMessage> message;
        if (!row.newMessage) {
            message = std::make_shared<TestMessage>();
            message->raw = row.raw;
            message->subjectText = row.subject;
            message->from = MEEmailAddress{row.sender};
            message->headerMap = row.headers;
        }
        begin(message);
        EXPECT_EQ(context(), row.context);
        EXPECT_EQ(extractionLines(), row.lines);
    }
    EXPECT_TRUE(network().requests().empty()) << "neither an absent nor an empty token is sent";
}

} // namespace
