// The update check against a real HTTPS server on 127.0.0.1, with a certificate made for the test
// and trusted by the checker under test only.
#include <map>
#include <memory>

#include <QMenu>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>

#include <gtest/gtest.h>

#include "app/ui/updates/CheckUpdatesButton.h"
#include "app/updates/WebsiteUpdates.h"
#include "engine/model/AppLanguage.h"
#include "support/TemporaryFolder.h"

namespace veluna {
namespace {

// Polls every 10 ms for up to 3000 rounds, about 30 s, and returns silently if the condition never
// holds, so callers test it again. qWait keeps the event loop running, which the server and the
// checker both need because they share this thread.
void waitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 3000 && !done(); ++i)
        QTest::qWait(10);
}

// A certificate for 127.0.0.1 (and "localhost"), made once with openssl.
struct Certificate {
    QSslCertificate certificate;
    QSslKey key;
    // The static local runs openssl on first use only. The site and the checker then share one
    // certificate, which is what lets the checker trust the site.
    static const Certificate& shared() {
        static const Certificate made = [] {
            test::TemporaryFolder folder;
            const QString cert = QString::fromStdString(folder.file("cert.pem"));
            const QString key = QString::fromStdString(folder.file("key.pem"));
            QProcess openssl;
            // The key has no passphrase, so it can be loaded without one. Naming localhost as well
            // keeps a redirect to that name from failing on the certificate, so its refusal has to
            // come from the checker.
            openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                      "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost",
                                      "-keyout", key, "-out", cert});
            openssl.waitForFinished(60'000);
            Certificate c;
            QFile certFile(cert), keyFile(key);
            // Both files are read into memory before `folder` goes out of scope. One that cannot
            // be opened leaves its field null.
            if (certFile.open(QIODevice::ReadOnly)) c.certificate = QSslCertificate(&certFile, QSsl::Pem);
            if (keyFile.open(QIODevice::ReadOnly)) c.key = QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem);
            return c;
        }();
        return made;
    }
};

// An HTTPS site on loopback: each path answers with the raw response its route gives, or never.
class LoopbackSite {
public:
    using Route = std::function<std::optional<QByteArray>()>;
    // Looked up when a request arrives, so routes can be added after the server has started. Keys
    // must match the request target exactly; others get a 404.
    std::map<QString, Route> routes;
    // Counts each request whose headers are complete, including those answered with 404 or not at
    // all.
    int requests = 0;

    LoopbackSite() {
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(Certificate::shared().certificate);
        tls.setPrivateKey(Certificate::shared().key);
        server_.setSslConfiguration(tls);
        // No port is given, so the system picks a free one; origin() reads it back.
        server_.listen(QHostAddress::LocalHost);
        // An SSL server queues a connection once its TLS handshake is done, and this signal
        // follows the queueing, so serve() gets sockets that are ready for encrypted data. The
        // loop empties the queue in case several are waiting.
        QObject::connect(&server_, &QTcpServer::pendingConnectionAvailable, &server_, [this] {
            while (auto* socket = server_.nextPendingConnection())
                serve(socket);
        });
    }
    QString origin() const { return QString("https://127.0.0.1:%1").arg(server_.serverPort()); }
    QUrl home() const { return QUrl(origin() + "/"); }

    // Each line in `headers` must bring its own line ending, since the blank line that closes the
    // header block follows directly. A body of "missing" gives a Content-Length of 7.
    static QByteArray response(const QByteArray& status, const QByteArray& body,
                               const QByteArray& headers = {}) {
        return "HTTP/1.1 " + status +
               "\r\nConnection: close\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n" +
               headers + "\r\n" + body;
    }
    static Route page(const QByteArray& html) {
        return [html] { return response("200 OK", html, "Content-Type: text/html\r\n"); };
    }
    static Route redirect(const QString& to) {
        return [to] { return response("302 Found", {}, "Location: " + to.toUtf8() + "\r\n"); };
    }

private:
    void serve(QTcpSocket* socket) {
        // A request may arrive in pieces, so the buffer is shared with the handler and lives as
        // long as the connection.
        auto request = std::make_shared<QByteArray>();
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            request->append(socket->readAll());
            if (!request->contains("\r\n\r\n")) return;
            ++requests;
            // The target is the second word: "GET /welcome/ HTTP/1.1" gives "/welcome/".
            const QString path = QString::fromLatin1(request->split(' ').value(1));
            request->clear();
            const auto route = routes.find(path);
            const auto answer =
                route == routes.end() ? std::optional(response("404 Not Found", "missing")) : route->second();
            if (!answer) return; // never answers
            socket->write(*answer);
            // Closes only after the written answer has been sent.
            socket->disconnectFromHost();
        });
    }
    QSslServer server_;
};

// A checker over the site, with the alert answered at once by `choose` and every address it opens
// recorded.
struct Checker {
    LoopbackSite site;
    std::vector<WebsiteUpdates::Alert> alerts;
    std::vector<std::string> opened;
    // Presses the first button unless a test replaces it.
    std::function<int(const WebsiteUpdates::Alert&)> choose = [](const WebsiteUpdates::Alert&) { return 0; };
    std::function<void(int)> pending; // an alert that is still open
    bool holdAlert = false;
    // Declared last so that it is destroyed first: its callbacks write to the members above
    // through `this`.
    std::unique_ptr<WebsiteUpdates> updates;

    // The default of 10 s is shorter than waitFor's 30 s, so a timed-out check still reaches its
    // alert while run() is waiting.
    explicit Checker(std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        WebsiteUpdates::Options options;
        options.home = site.home();
        options.installedVersion = "1.4.2";
        options.timeout = timeout;
        options.trusted = {Certificate::shared().certificate};
        options.open = [this](const std::string& address) { opened.push_back(address); };
        // The check counts as running until `closed` is called with the index of the pressed
        // button. Holding the callback back imitates an alert left on screen.
        options.present = [this](const WebsiteUpdates::Alert& alert, std::function<void(int)> closed) {
            alerts.push_back(alert);
            if (holdAlert)
                pending = std::move(closed);
            else
                closed(choose(alert));
        };
        updates = std::make_unique<WebsiteUpdates>(std::move(options));
    }
    // Runs one check to its alert; false when none came.
    bool run() {
        // Alerts pile up over several runs of one checker, so a new one is recognized by the count
        // growing.
        const auto before = alerts.size();
        updates->check();
        // The check must be marked as running as soon as check() returns, before the event loop
        // has delivered an answer.
        EXPECT_TRUE(updates->checking());
        waitFor([&] { return alerts.size() > before; });
        return alerts.size() > before;
    }
};

// The installed version is linked first, so taking the first link would miss the update. 1.10 is
// newer than 1.4.2 because 10 exceeds 4 as a number; compared as text it would lose. The quotes
// and the ending after ".zip" differ on purpose to vary the markup.
const QByteArray kNewer =
    R"(<a href="/downloads/Veluna-1.4.2.dmg">old</a> <a href='/downloads/Veluna-1.10.zip?x'>new</a>)";

TEST(WebsiteUpdates, ANewerVersionIsOfferedAndItsButtonOpensTheLanguageFolder) {
    Checker c;
    // A redirect within the same origin is followed, unlike the two refused in the next test.
    c.site.routes["/"] = LoopbackSite::redirect("/welcome/");
    c.site.routes["/welcome/"] = LoopbackSite::page(kNewer);
    ASSERT_TRUE(c.run());
    const auto& alert = c.alerts.back();
    EXPECT_EQ(alert.message, L("发现新版本"));
    EXPECT_EQ(alert.informative, L("当前版本 %@ · 官网版本 %@", "1.4.2", "1.10"));
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{L("前往官网下载"), L("取消")}));
    EXPECT_EQ(alert.escape, 1);
    // The default choice pressed button 0. The address is built from the site's root and the
    // current language, not from the /welcome/ page that was read.
    EXPECT_EQ(c.opened, (std::vector<std::string>{c.site.origin().toStdString() + "/" +
                                                  std::string(AppLanguage::shared().current()) + "/"}));
    EXPECT_FALSE(c.updates->checking());

    // Cancel (or Escape) opens nothing.
    c.choose = [](const WebsiteUpdates::Alert&) { return 1; };
    ASSERT_TRUE(c.run());
    // Still the one address opened by the first run.
    EXPECT_EQ(c.opened.size(), 1u);
    EXPECT_FALSE(c.updates->checking());
}

TEST(WebsiteUpdates, TheWebsitesAnswerDecidesTheAlert) {
    // One byte above the cap on its own, and it is appended to a page that does offer 1.10. Only
    // the size can therefore cause the failure.
    const QByteArray over(WebsiteRelease::kBodyCap + 1, 'x');
    struct Case {
        const char* name;
        // A function, not a ready page, because the redirects need the port of the site made for
        // the case.
        std::function<void(LoopbackSite&)> serve;
        std::string message;
    } cases[] = {
        {"not newer",
         [](LoopbackSite& s) {
             s.routes["/"] = LoopbackSite::page(R"(<a href="/downloads/Veluna-1.4.2.zip">)");
         },
         L("无需更新")},
        {"no version", [](LoopbackSite& s) { s.routes["/"] = LoopbackSite::page("<p>soon</p>"); },
         L("无法检查更新，请稍后重试。")},
        {"404", [](LoopbackSite&) {}, L("无法检查更新，请稍后重试。")},
        {"redirect to http",
         [](LoopbackSite& s) {
             // Host and port stay the same, so the change of scheme alone must be enough for a
             // refusal.
             s.routes["/"] =
                 LoopbackSite::redirect(QString(s.origin()).replace("https:", "http:") + "/welcome/");
             s.routes["/welcome/"] = LoopbackSite::page(kNewer);
         },
         L("无法检查更新，请稍后重试。")},
        {"redirect to another host",
         [](LoopbackSite& s) {
             // This name leads to the same server and is covered by the certificate, so following
             // it could succeed and offer 1.10. The different host name is the reason to refuse.
             s.routes["/"] =
                 LoopbackSite::redirect(QString(s.origin()).replace("127.0.0.1", "localhost") + "/welcome/");
             s.routes["/welcome/"] = LoopbackSite::page(kNewer);
         },
         L("无法检查更新，请稍后重试。")},
        {"body over the cap", [&](LoopbackSite& s) { s.routes["/"] = LoopbackSite::page(kNewer + over); },
         L("无法检查更新，请稍后重试。")},
        {"body over the cap, length unsaid",
         [&](LoopbackSite& s) {
             // Without a Content-Length the end of the body is marked by the connection closing,
             // so the checker can notice the excess only by counting what it receives.
             s.routes["/"] = [&] {
                 return std::optional<QByteArray>("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + kNewer +
                                                  over);
             };
         },
         L("无法检查更新，请稍后重试。")},
    };
    for (const auto& k : cases) {
        // A fresh checker and site for each case, so that the request count starts at zero.
        Checker c;
        k.serve(c.site);
        ASSERT_TRUE(c.run()) << k.name;
        EXPECT_EQ(c.alerts.back().message, k.message) << k.name;
        // Button 0 was pressed here too, so the first button of these alerts must not open the
        // website.
        EXPECT_TRUE(c.opened.empty()) << k.name;
        EXPECT_FALSE(c.updates->checking()) << k.name;
        // A refused redirect is never followed, not even to the same server under another name.
        EXPECT_EQ(c.site.requests, 1) << k.name;
        // Failures offer a single button and no detail text. The "not newer" case is left out
        // because its alert is a different one.
        if (k.message != L("无需更新")) {
            EXPECT_EQ(c.alerts.back().buttons, std::vector<std::string>{L("好")}) << k.name;
            EXPECT_TRUE(c.alerts.back().informative.empty()) << k.name;
        }
    }
}

TEST(WebsiteUpdates, ASilentServerTimesOut) {
    Checker c(std::chrono::milliseconds(300));
    // The request is accepted and read but gets no answer, so only the checker's own 300 ms limit
    // can end the check.
    c.site.routes["/"] = [] { return std::optional<QByteArray>(); };
    ASSERT_TRUE(c.run());
    EXPECT_EQ(c.alerts.back().message, L("无法检查更新，请稍后重试。"));
    EXPECT_FALSE(c.updates->checking());
}

TEST(WebsiteUpdates, OneCheckRunsAtATimeFromEveryEntryWhileTheButtonSpins) {
    Checker c;
    // Keeps the alert open so that the state between the answer and the closing can be examined.
    c.holdAlert = true;
    c.site.routes["/"] = LoopbackSite::page(kNewer);
    QMenu menu;
    c.updates->install(menu);
    ASSERT_EQ(menu.actions().size(), 1);
    EXPECT_EQ(menu.actions()[0]->text().toStdString(), L("检查更新"));
    // The button and the menu entry work on the same checker, so a check started from either shows
    // in the button.
    CheckUpdatesButton button(c.updates.get());
    EXPECT_TRUE(button.isEnabled());

    menu.actions()[0]->trigger();
    EXPECT_TRUE(c.updates->checking());
    EXPECT_FALSE(button.isEnabled());
    EXPECT_TRUE(button.spinning());
    // A second trigger and a direct call during a running check must both be ignored.
    menu.actions()[0]->trigger();
    c.updates->check();
    waitFor([&] { return !c.alerts.empty(); });
    QTest::qWait(50); // room for a second request, which must not come
    EXPECT_EQ(c.site.requests, 1);
    ASSERT_EQ(c.alerts.size(), 1u);
    // Still checking while the alert is open.
    c.updates->check();
    EXPECT_TRUE(c.updates->checking());
    EXPECT_TRUE(button.spinning());

    // Closes the held alert with Cancel. The checker and the button must be idle again as soon as
    // this call returns.
    c.pending(1);
    EXPECT_FALSE(c.updates->checking());
    EXPECT_TRUE(button.isEnabled());
    EXPECT_FALSE(button.spinning());
    // The calls ignored above were dropped, not saved up for later.
    EXPECT_EQ(c.alerts.size(), 1u);
    EXPECT_TRUE(c.opened.empty());
}

// A null checker is accepted and leaves the button disabled.
TEST(WebsiteUpdates, WithoutACheckerTheButtonIsUnavailable) {
    CheckUpdatesButton button(nullptr);
    EXPECT_FALSE(button.isEnabled());
}

} // namespace
} // namespace veluna
