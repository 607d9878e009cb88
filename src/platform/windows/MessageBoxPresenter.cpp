/*
 * Supplies the Qt Widgets presenter for Msg: install registers present. present builds a modal
 * QMessageBox from a Request and adds a push button for each requested button, in the fixed order
 * of the table. It then maps the clicked button back to its Msg::Button through a property stored
 * on that button.
 */
#include "MessageBoxPresenter.h"

#include "platform/core/MessageBoxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace MessageBoxPresenter {
namespace {

QMessageBox::Icon toIcon(Msg::Icon icon)
{
    switch (icon) {
    case Msg::Icon::Information: return QMessageBox::Information;
    case Msg::Icon::Warning: return QMessageBox::Warning;
    case Msg::Icon::Error: return QMessageBox::Critical;
    case Msg::Icon::Question: return QMessageBox::Question;
    case Msg::Icon::None: break;
    }
    // None, and any value not listed, shows no icon.
    return QMessageBox::NoIcon;
}

struct ButtonText {
    Msg::Button button;
    const char16_t *text;
    QMessageBox::ButtonRole role;
};

// Button texts as the client's users know them.
const ButtonText kButtons[] = {
    {Msg::Yes, u"是(&Y)", QMessageBox::YesRole},
    {Msg::No, u"否(&N)", QMessageBox::NoRole},
    {Msg::Ok, u"确定", QMessageBox::AcceptRole},
    {Msg::Retry, u"重试(&R)", QMessageBox::AcceptRole},
    {Msg::Ignore, u"忽略(&I)", QMessageBox::AcceptRole},
    {Msg::Abort, u"中止(&A)", QMessageBox::RejectRole},
    {Msg::Cancel, u"取消", QMessageBox::RejectRole},
};

Msg::Button present(const Msg::Request &r)
{
    QMessageBox box(toIcon(r.icon), r.caption, r.text, QMessageBox::NoButton, QApplication::activeWindow());
    // Texts may come from servers (an upgrade hint, a bank's error line):
    // shown as they are, never read as markup.
    box.setTextFormat(Qt::PlainText);
    // When no button is reported as clicked, the answer is Cancel or No if either was offered,
    // else the default button. Cancel wins over No because it comes later in the table.
    Msg::Button escapeAnswer = r.defaultButton;
    for (const auto &b : kButtons) {
        if (!(r.buttons & b.button))
            continue;
        QPushButton *pb = box.addButton(QString::fromUtf16(b.text), b.role);
        // The Msg value is stored on the button, so the answer does not depend on its text or
        // role.
        pb->setProperty("msgButton", int(b.button));
        // A default button that was not requested is never added, so the box then has no default
        // set.
        if (b.button == r.defaultButton)
            box.setDefaultButton(pb);
        if (b.button == Msg::Cancel || b.button == Msg::No)
            escapeAnswer = b.button;
    }
    box.exec();
    if (auto *clicked = box.clickedButton())
        return Msg::Button(clicked->property("msgButton").toInt());
    return escapeAnswer;
}

} // namespace

void install()
{
    Msg::setPresenter(present);
}

} // namespace MessageBoxPresenter
