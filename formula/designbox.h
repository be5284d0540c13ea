#pragma once

#include <QHash>
#include <QJSValue>
#include <QPointer>
#include <QPushButton>
#include <memory>

#include "designrow.h"

class FormulaEditor;
class FormulaWatchdog;
class QAction;
class QJSEngine;
class QLabel;
class TextEdit;

// A tile holding one product design: its picture under the tag, group, name and priority labels,
// and its own script engine in which the design's formula runs against a script object ("make").
// The engine lives as long as the tile: what one run leaves in its globals the next run sees.
class DesignBox : public QPushButton {
    Q_OBJECT
public:
    // An empty tile (the order entry form's); it may change the tag and priority of what it loads.
    explicit DesignBox(QWidget* parent = nullptr);
    // A tile of one design, loaded at once; changing it needs the formula privilege.
    DesignBox(int id, QWidget* parent);
    // A tile of a design whose row was read already (on a list's own thread).
    DesignBox(const DesignRow& design, QWidget* parent);
    ~DesignBox() override;

    // Runs the design's formula with the object registered as the global "make".
    void runScript(QObject* script);
    // The design's basic and extended formula (or the open editor's texts), translated.
    QString composeScript();
    bool isGridBarDesign() const;
    QString group() const;
    void clear();
    void hidePriority();

    int designId() const { return id; }
    QString designName() const { return name; }
    bool isLoaded() const { return loaded; }
    bool mayModify() const { return modify; }
    const DesignRow* design() const { return row.get(); }
    FormulaEditor* formulaEditor() const { return editor; }
    TextEdit* textEditor() const { return textEdit; }
    // The five context-menu actions: tag, formula, priority, clone, refresh.
    QList<QAction*> menuActions() const;

    // Seconds a formula may run before it is stopped (a per-user setting, 10 by default).
    static int timeLimitSeconds();
    static void setTimeLimitSeconds(int seconds);

public slots:
    void loadInfo(int id);
    void sendSelected();
    void refreshIco();
    void editText();
    void saveText();
    void setPriority();
    void editScript();
    void saveScript();
    void sendClone();

signals:
    void focusedOn(int id, const QString& name);
    void selectedThis(int id);
    void readyToRun();
    void clone(int id);
    void needRefresh();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    struct Compiled {
        QString script;
        // The formula as a function, compiled once.
        QJSValue function;
        QJSValue syntaxError;
        // A formula declaring names with "var" keeps them as globals. Its first run is global code,
        // which makes every declared name a global; the function then reaches them through the
        // global object, so later runs read and write the same globals.
        bool declares = false;
        bool declared = false;
    };

    void setUp();
    // The catalogue's tile look and privilege.
    void setUpCatalogueTile();
    // Shows the row just read (or read elsewhere) and runs what waits for it.
    void showRow();
    QString rawScript() const;
    std::shared_ptr<Compiled> compiled();
    void reportError(const QJSValue& error, const QStringList& stack, bool timedOut, const QString& script);
    QJSValue makeObject(QObject* script);
    static void exportDeclaredFunctions(QString& script);

    int id = -1;
    QString name;
    QLabel* tagLabel = nullptr;
    QLabel* priorityLabel = nullptr;
    QLabel* titleLabel = nullptr;
    QAction* textAction = nullptr;
    QAction* scriptAction = nullptr;
    QAction* priorityAction = nullptr;
    QAction* cloneAction = nullptr;
    QAction* refreshAction = nullptr;
    bool loaded = false;
    bool modify = true;
    bool menuOn = true;
    FormulaEditor* editor = nullptr;
    TextEdit* textEdit = nullptr;
    std::unique_ptr<DesignRow> row;
    // Made on the first run: a catalogue of tiles that never run needs no engines.
    std::unique_ptr<QJSEngine> engine;
    std::unique_ptr<FormulaWatchdog> watchdog;
    QHash<QString, std::shared_ptr<Compiled>> compiledScripts;
    // The stored texts the last run's formula was made of, to find it again without reading them.
    QString lastScript;
    QString lastScriptExt;
    std::shared_ptr<Compiled> lastCompiled;
    QPointer<QObject> makeSource;
    QJSValue makeValue;
};
