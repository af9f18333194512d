/*
 * Runs one check at a time through asynchronous steps: check() raises checking_, run() starts
 * fetch(), and its answer reaches finish(), which compares the versions and hands an alert to
 * options_.present. The flag falls again only when that alert is answered, so a second check
 * cannot begin behind an open one. Failures travel as std::unexpected and end in the same alert
 * path.
 */
#include "app/updates/WebsiteUpdates.h"

#include <memory>

#include <QMenu>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslConfiguration>
#include <QTimer>

#include "engine/model/AppLanguage.h"

namespace veluna {

namespace {

// One error stands for the different ways a load can fail; finish() shows the same message
// whatever the error.
WebsiteRelease::Error refused() {
    return WebsiteRelease::Error{WebsiteRelease::Error::Code::badServerResponse, {}};
}

// The website's version and whether it is newer than the installed one.
std::expected<std::pair<std::string, bool>, WebsiteRelease::Error>
compare(const QByteArray& body, const QString& host, const std::string& installed) {
    // Invalid UTF-8 becomes the replacement character, which no version link holds.
    const auto website = WebsiteRelease::version(QString::fromUtf8(body).toStdString(), host);
    if (!website) return std::unexpected(website.error());
    // An unknown installed version is a failure, not a reason to report an update.
    if (installed.empty()) return std::unexpected(WebsiteRelease::Error{});
    const auto newer = WebsiteRelease::isNewer(*website, installed);
    if (!newer) return std::unexpected(newer.error());
    return std::pair{*website, *newer};
}

} // namespace

WebsiteUpdates::WebsiteUpdates(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    // Nothing is kept between checks: each one asks the website afresh.
    network_.setCookieJar(nullptr);
}

void WebsiteUpdates::install(QMenu& menu) {
    // A single & in menu text marks the shortcut letter, so it is doubled to be shown.
    QAction* item = menu.addAction(QString::fromStdString(L("检查更新")).replace('&', "&&"));
    item->setObjectName("checkForUpdates");
    connect(item, &QAction::triggered, this, &WebsiteUpdates::check);
}

void WebsiteUpdates::setChecking(bool checking) {
    if (checking_ == checking) return;
    // Set before the signal, because a listener such as CheckUpdatesButton::follow() reads
    // checking() instead of the argument.
    checking_ = checking;
    emit checkingChanged(checking);
}

void WebsiteUpdates::check() {
    if (checking_) return;
    // Raised at once, so a second call before the timer fires is ignored; the load itself starts
    // from the event loop, after the current handler has returned.
    setChecking(true);
    QTimer::singleShot(0, this, &WebsiteUpdates::run);
}

void WebsiteUpdates::run() {
    // There is no software-update framework on this platform: every check reads the home page.
    fetch(options_.home, [this](Fetched page) { finish(std::move(page)); });
}

void WebsiteUpdates::finish(Fetched page) {
    const auto outcome = page ? compare(*page, options_.home.host(), options_.installedVersion)
                              : std::unexpected(page.error());
    Alert alert;
    if (!outcome) {
        alert.message = L("无法检查更新，请稍后重试。");
        alert.buttons = {L("好")};
    } else {
        const auto& [website, newer] = *outcome;
        alert.message = newer ? L("发现新版本") : L("无需更新");
        alert.informative = L("当前版本 %@ · 官网版本 %@", options_.installedVersion, website);
        if (newer) {
            alert.buttons = {L("前往官网下载"), L("取消")};
            alert.escape = 1;
        } else {
            alert.buttons = {L("好")};
        }
    }
    // Kept as a value, since alert is local and the answer may come after finish() has returned.
    // Two buttons occur only for a newer version; in the other alerts index 0 is a plain
    // acknowledgement and opens nothing.
    const bool offersDownload = alert.buttons.size() == 2;
    auto closed = [this, offersDownload](int chosen) {
        if (chosen == 0 && offersDownload && options_.open)
            options_.open(options_.home.toString().toStdString() +
                          std::string(AppLanguage::shared().current()) + "/");
        setChecking(false);
    };
    // The presenter has to call closed in the end, as nothing else lowers checking_ and later
    // checks would be ignored. Without a presenter the answer is -1 at once.
    if (options_.present)
        options_.present(alert, std::move(closed));
    else
        closed(-1);
}

void WebsiteUpdates::fetch(const QUrl& url, std::function<void(Fetched)> done) {
    const QUrl site = options_.home;
    const auto onSite = [site](const QUrl& address) {
        return address.isValid() && address.scheme() == u"https" && address.host() == site.host();
    };
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setTransferTimeout(int(options_.timeout.count()));
    // Every hop is checked before it is followed, so no request leaves the website's https host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(10);
    if (!options_.trusted.isEmpty()) {
        auto tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(options_.trusted);
        request.setSslConfiguration(tls);
    }
    QNetworkReply* reply = network_.get(request);
    auto body = std::make_shared<QByteArray>();
    auto refusedHere = std::make_shared<bool>(false);
    // Sets the flag before abort(), which brings on finished, so the handler there already sees
    // the refusal and gives the one answer.
    const auto refuse = [reply, refusedHere] {
        *refusedHere = true;
        reply->abort();
    };
    // The target may be relative, so it is resolved against the current address before the check.
    // Under this policy the redirect waits for redirectAllowed().
    connect(reply, &QNetworkReply::redirected, reply, [reply, onSite, refuse](const QUrl& to) {
        if (onSite(reply->url().resolved(to)))
            emit reply->redirectAllowed();
        else
            refuse();
    });
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, refuse] {
        bool known = false;
        // The declared length allows an early stop; a missing header leaves known false, and the
        // bytes counted in readyRead decide.
        const qlonglong length = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > WebsiteRelease::kBodyCap) refuse();
    });
    connect(reply, &QNetworkReply::readyRead, reply, [reply, body, refuse] {
        body->append(reply->readAll());
        if (body->size() > WebsiteRelease::kBodyCap) refuse();
    });
    connect(reply, &QNetworkReply::finished, this,
            [reply, body, refusedHere, onSite, done = std::move(done)] {
                // Deferred, as the reply is still emitting this signal.
                reply->deleteLater();
                // Picks up bytes not yet read; the size test below covers them too, and a body
                // exactly at the cap still passes.
                if (!*refusedHere && reply->error() == QNetworkReply::NoError) body->append(reply->readAll());
                const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
                if (*refusedHere || reply->error() != QNetworkReply::NoError || status != 200 ||
                    !onSite(reply->url()) || body->size() > WebsiteRelease::kBodyCap)
                    return done(std::unexpected(refused()));
                done(std::move(*body));
            });
}

} // namespace veluna
