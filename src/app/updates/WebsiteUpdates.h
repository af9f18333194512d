#pragma once
// The application's update checker: on request it reads the product website's home page, compares
// the highest version offered there with the installed one and says which is newer in an alert,
// whose first button opens the website's page in the interface language. It never downloads or
// runs anything. Everything happens on the main thread; the network load never blocks it.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>
#include <QUrl>

#include "engine/website/WebsiteRelease.h"

class QMenu;

namespace veluna {

class WebsiteUpdates final : public QObject {
    Q_OBJECT
public:
    struct Alert {
        std::string message;
        std::string informative; // empty: none
        std::vector<std::string> buttons;
        int escape = -1; // the button Escape chooses, if any
    };
    // Shows an alert modally (the application activated first) and answers, later, with the index
    // of the button chosen.
    using Presenter = std::function<void(const Alert&, std::function<void(int chosen)>)>;

    struct Options {
        QUrl home = WebsiteRelease::home();
        std::string installedVersion; // empty: unknown, so a check fails
        Presenter present;
        std::function<void(const std::string& address)> open; // the default browser
        std::chrono::milliseconds timeout{10'000};            // without progress
        QList<QSslCertificate> trusted; // not empty: the only authorities trusted (tests)
    };

    explicit WebsiteUpdates(Options options, QObject* parent = nullptr);

    bool checking() const { return checking_; }
    const QUrl& home() const { return options_.home; }

    // Appends "Check for Updates" to `menu`; the controller calls it on every new application menu.
    void install(QMenu& menu);

public slots:
    // Starts one check, unless one is running.
    void check();

signals:
    void checkingChanged(bool checking);

private:
    using Fetched = std::expected<QByteArray, WebsiteRelease::Error>;
    void run();
    // Loads `url` and answers with its body, or fails for any response but a 200 over https on the
    // website's own host (whatever the redirects) or a body over the cap.
    void fetch(const QUrl& url, std::function<void(Fetched)> done);
    void finish(Fetched page);
    void setChecking(bool checking);

    Options options_;
    QNetworkAccessManager network_;
    bool checking_ = false;
};

} // namespace veluna
