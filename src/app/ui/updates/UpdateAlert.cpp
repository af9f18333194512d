/*
 * Turns an Alert into a message box that is opened without waiting; once it finishes, the pressed
 * button is translated back into its index in alert.buttons and passed to closed.
 */
#include "app/ui/updates/UpdateAlert.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "app/ui/StatusItem.h"

namespace veluna {

void presentUpdateAlert(const WebsiteUpdates::Alert& alert, std::function<void(int chosen)> closed) {
    auto* box = new QMessageBox;
    box->setObjectName("updateAlert");
    box->setIcon(QMessageBox::Information);
    box->setTextFormat(Qt::PlainText);
    box->setWindowTitle(QString::fromStdString(alert.message));
    box->setText(box->windowTitle());
    // The versions come from the website: never read as markup.
    box->setInformativeText(QString::fromStdString(alert.informative));
    // This text has a label of its own, which the box creates only for a non-empty text, so the
    // lookup follows the call above and may find nothing.
    if (auto* detail = box->findChild<QLabel*>("qt_msgbox_informativelabel"))
        detail->setTextFormat(Qt::PlainText);
    std::vector<QPushButton*> buttons;
    for (std::size_t i = 0; i < alert.buttons.size(); ++i) {
        // With two buttons and escape at 1, the first accepts and is the default for Enter, the
        // second rejects and answers Escape; -1 matches no button.
        const bool escape = int(i) == alert.escape;
        auto* button = box->addButton(menuText(alert.buttons[i]),
                                      escape ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
        if (i == 0) box->setDefaultButton(button);
        if (escape) box->setEscapeButton(button);
        buttons.push_back(button);
    }
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    QObject::connect(box, &QMessageBox::finished, box,
                     [box, buttons = std::move(buttons), closed = std::move(closed)] {
                         // Stays -1 when the box closed without one of these buttons.
                         int chosen = -1;
                         for (std::size_t i = 0; i < buttons.size(); ++i)
                             if (box->clickedButton() == buttons[i]) chosen = int(i);
                         closed(chosen);
                     });
    box->open();
    box->raise();
    box->activateWindow();
}

} // namespace veluna
