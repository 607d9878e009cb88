#pragma once
// The client's help: HTML topic pages in the "help" folder of the program
// folder, one per page window and dialog that has a topic, and the start
// page "1gs" (getting started, with the list of every topic). A window
// finds its topic by its class name.

#include <QString>
#include <QStringList>

namespace HelpTopics {

inline constexpr const char *kStartTopic = "1gs";

// ProgramDir() + "help" + separator.
QString Folder();
// The page of a topic: Folder() + topic + ".htm".
QString FileOf(const QString &topic);
// The topic of a window class ("TAccountFm" …); empty when it has none.
QString TopicOf(const QString &windowClass);
// Every window class with a topic, and every topic (the start page first).
QStringList WindowClasses();
QStringList Topics();

// Which page a request for a topic opens.
struct Lookup {
    enum State {
        Found,      // `file` is the page to show
        Missing,    // neither the topic's page nor the start page is there
        Unreadable, // `file` is there but cannot be read
    };
    State state = Missing;
    QString file;
};
// The topic's page; the start page when the topic has none (or is empty).
Lookup Find(const QString &topic);

} // namespace HelpTopics
