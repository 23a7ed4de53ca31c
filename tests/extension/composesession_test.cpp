#include "composesessionhandler.h"
#include "scriptedbackend.h"
#include "testmessage.h"

namespace {

const QString kArrival = QStringLiteral("x-ms-exchange-crosstenant-originalarrivaltime");

class ComposeSessionTest : public ScriptedBackendTest {
protected:
    ComposeSessionTest() {
        AuthManager::shared().setAccessToken(std::nullopt);
        ReplyEmailManager& context = ReplyEmailManager::shared();
        context.email = QStringLiteral("earlier@example.com");
        context.subject = QStringLiteral("earlier subject");
        context.date = QStringLiteral("earlier date");
        context.content = QStringLiteral("earlier content");
        context.messageId = QStringLiteral("<earlier@example.com>");
    }

    static std::shared_ptr<TestMessage> reply(QByteArray raw) {
        auto message = std::make_shared<TestMessage>();
        message->raw = std::move(raw);
        message->subjectText = QStringLiteral("Re: plans");
        message->from = MEEmailAddress{QStringLiteral("alice@example.com")};
        message->headerMap = MEHeaderMap{{kArrival, {"Mon, 7 Dec 2026 09:00:00 +0000"}},
                                         {"message-id", {"<first@example.com>", "<second@x>"}}};
        return message;
    }

    /// Lines written by the extraction itself, before the session-start fetch.
    [[nodiscard]] QStringList extractionLines() const {
        QStringList lines = log().lines();
        const qsizetype fetch = lines.indexOf("CURRENT API URL IN API MANAGER " + base + "/api/v1");
        EXPECT_GE(fetch, 0) << "the session-start fetch did not run";
        return lines.mid(0, fetch);
    }

    void begin(std::shared_ptr<const MEMessage> original) {
        ComposeSessionHandler({}).mailComposeSessionDidBegin(
            TestComposeSession(std::move(original)));
    }

    ReplyEmailManager& context_ = ReplyEmailManager::shared();
};

TEST_F(ComposeSessionTest, ReplyFillsEveryFieldAndFetchesTheUser) {
    UserDetailsManager::shared().setEmail(QString());
    AuthManager::shared().setAccessToken(QStringLiteral("token-of-the-user-123"));

    begin(reply("Subject: plans\n\n  word  \n"));

    EXPECT_EQ(context_.content, QString("word"));
    EXPECT_EQ(context_.subject, QString("Re: plans"));
    EXPECT_EQ(context_.email, QString("alice@example.com"));
    EXPECT_EQ(context_.date, QString("Mon, 7 Dec 2026 09:00:00 +0000"));
    EXPECT_EQ(context_.messageId, QString("<first@example.com>"));
    EXPECT_EQ(extractionLines(),
              (QStringList{"SESSSION FROM CONTENT EMAIL word",
                           "getting email address from apple alice@example.com"}));
    const QStringList lines = log().lines();
    const qsizetype fetch = lines.indexOf("URL: " + base + "/api/v1/me");
    ASSERT_GE(fetch, 0);
    EXPECT_EQ(lines.at(fetch + 1), "ACCESS TOKEN: toke… (21 characters)");

    settle();
    EXPECT_EQ(UserDetailsManager::shared().email(), "me@example.com");
    EXPECT_EQ(UserDetailsManager::shared().name, QString("Me"));
    EXPECT_EQ(network().requestsTo("/api/v1/me").at(0).headers,
              (std::vector<std::pair<QByteArray, QByteArray>>{
                  {"Authorization", "Bearer token-of-the-user-123"}}));
}

TEST_F(ComposeSessionTest, NewMessageLogsEachMissingPartAndKeepsSubjectAndDate) {
    begin(nullptr);

    EXPECT_EQ(extractionLines(),
              (QStringList{"No subject found in the original message.",
                           "No email address found in the original message.",
                           "No headers found in the original message.", "Email address is empty.",
                           "Message content is empty.", "Session message id is empty.",
                           "Acess token is empty. User need to be logged in."}));
    EXPECT_EQ(context_.email, std::nullopt);
    EXPECT_EQ(context_.content, std::nullopt);
    EXPECT_EQ(context_.messageId, std::nullopt);
    EXPECT_EQ(context_.subject, QString("earlier subject"));
    EXPECT_EQ(context_.date, QString("earlier date"));
    EXPECT_TRUE(network().requests().empty());
}

TEST_F(ComposeSessionTest, BodyWithoutLineFeedBlankLineOrUtf8IsAbsent) {
    AuthManager::shared().setAccessToken(QString());
    begin(reply("Subject: plans\r\nFrom: a\r\n\r\nbody\r\n"));
    EXPECT_EQ(context_.content, std::nullopt);
    EXPECT_TRUE(extractionLines().contains("Message content is empty."));

    log().clear();
    context_.content = QStringLiteral("earlier content");
    begin(reply("Subject: \xff\n\nbody"));
    EXPECT_EQ(context_.content, std::nullopt);
    EXPECT_TRUE(log().linesStartingWith("SESSSION FROM CONTENT EMAIL").isEmpty());

    auto noRaw = reply({});
    noRaw->raw.reset();
    context_.content = QStringLiteral("earlier content");
    begin(noRaw);
    EXPECT_EQ(context_.content, std::nullopt);
}

TEST_F(ComposeSessionTest, WhiteSpaceBodyIsLoggedEmptyThenCleared) {
    begin(reply("Subject: plans\n\n \t \n"));
    const QStringList lines = extractionLines();
    EXPECT_EQ(lines.first(), "SESSSION FROM CONTENT EMAIL ");
    EXPECT_TRUE(lines.contains("Message content is empty."));
    EXPECT_EQ(context_.content, std::nullopt);
}

TEST_F(ComposeSessionTest, EmptySenderAndSubjectAreTakenThenTheSenderCleared) {
    auto message = reply("A: 1\n\nhello");
    message->from = MEEmailAddress{QString()};
    message->subjectText = QString();
    begin(message);
    EXPECT_EQ(context_.subject, QString(""));
    EXPECT_EQ(context_.email, std::nullopt);
    const QStringList lines = extractionLines();
    EXPECT_TRUE(lines.contains("getting email address from apple "));
    EXPECT_TRUE(lines.contains("Email address is empty."));
}

TEST_F(ComposeSessionTest, DateComesOnlyFromTheArrivalHeader) {
    auto message = reply("A: 1\n\nhello");
    message->headerMap = MEHeaderMap{{"date", {"Sun, 6 Dec 2026"}}, {"message-id", {"<m@x>"}}};
    begin(message);
    EXPECT_EQ(context_.date, QString("earlier date"));
    EXPECT_EQ(context_.messageId, QString("<m@x>"));
    EXPECT_TRUE(extractionLines().contains("Date header not found"));

    log().clear();
    message->headerMap = MEHeaderMap{{kArrival, {}}, {"message-id", {}}};
    begin(message);
    EXPECT_EQ(context_.date, QString("earlier date"));
    EXPECT_EQ(context_.messageId, std::nullopt);
    const QStringList lines = extractionLines();
    EXPECT_TRUE(lines.contains("Date header not found"));
    EXPECT_TRUE(lines.contains("Message id not found in header"));
}

TEST_F(ComposeSessionTest, EmptyHeaderMapLogsBothLookupsThenTheMissingId) {
    auto message = reply("A: 1\n\nhello");
    message->headerMap = MEHeaderMap{};
    AuthManager::shared().setAccessToken(QString());
    begin(message);
    EXPECT_EQ(
        extractionLines(),
        (QStringList{"SESSSION FROM CONTENT EMAIL hello",
                     "getting email address from apple alice@example.com", "Date header not found",
                     "Message id not found in header", "Session message id is empty."}));
    EXPECT_TRUE(network().requests().empty()) << "an empty token must not be sent";
}

TEST_F(ComposeSessionTest, ThousandsOfHeadersAreLookedUpByExactName) {
    auto message = reply("A: 1\n\nhello");
    MEHeaderMap headers;
    for (int i = 0; i < 5000; ++i) {
        headers.emplace(QStringLiteral("x-header-%1").arg(i), QStringList{QString::number(i)});
    }
    headers.emplace("Message-ID", QStringList{"<wrong-case@x>"});
    headers.emplace("message-id", QStringList{"<right@x>"});
    message->headerMap = std::move(headers);
    begin(message);
    EXPECT_EQ(context_.messageId, QString("<right@x>"));
}

} // namespace
