#include "designbox.h"

#include "appstyle.h"
#include "formulaeditor.h"
#include "formulawatchdog.h"
#include "globalparam.h"
#include "localsetting.h"
#include "moneytext.h"
#include "numberfield.h"
#include "orderformscript.h"
#include "recordsql.h"
#include "scriptdebugdlg.h"
#include "textedit.h"
#include "usermodel.h"
#include "xinfodlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QJSEngine>
#include <QJSManagedValue>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QPixmap>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

namespace {
const char* const formulaPrivilege = "公式->修改公式";
const char* const timeLimitKey = "formula_time_limit";
// Distinct texts kept compiled per tile; an editor session produces a new one per run.
constexpr int compiledLimit = 32;
}

namespace {
// One style for every catalogue tile, living as long as the program. A style owned by its tile
// would go with the tile's first children, before the editors and labels that still draw with it.
QStyle* tileStyle()
{
    static QStyle* style = ownedStyle(QStringLiteral("Fusion"), qApp);
    return style;
}
}

DesignBox::DesignBox(QWidget* parent)
    : QPushButton(parent)
{
    loaded = false;
    setUp();
    // The order entry form's tile follows the same privilege as the catalogue's.
    modify = UserModel::currentUser()->hasPrivilege(QString::fromUtf8(formulaPrivilege));
}

DesignBox::DesignBox(int designId, QWidget* parent)
    : QPushButton(parent)
{
    setStyle(tileStyle());
    id = designId;
    loaded = true;
    setUp();
    loadInfo(designId);
    setUpCatalogueTile();
}

DesignBox::DesignBox(const DesignRow& design, QWidget* parent)
    : QPushButton(parent)
{
    setStyle(tileStyle());
    id = design.id;
    loaded = true;
    setUp();
    row = std::make_unique<DesignRow>(design);
    showRow();
    setUpCatalogueTile();
}

void DesignBox::setUpCatalogueTile()
{
    setFixedSize(180, 170);
    modify = UserModel::currentUser()->hasPrivilege(QString::fromUtf8(formulaPrivilege));
}

DesignBox::~DesignBox() = default;

void DesignBox::setUp()
{
    tagLabel = new QLabel(this);
    priorityLabel = new QLabel(this);
    titleLabel = new QLabel(this);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(titleLabel);
    bottom->addStretch(1);
    bottom->addWidget(priorityLabel);
    auto* layout = new QVBoxLayout;
    layout->addWidget(tagLabel);
    layout->addStretch(1);
    layout->addLayout(bottom);
    setLayout(layout);

    setAttribute(Qt::WA_DeleteOnClose);
    connect(this, &QPushButton::clicked, this, &DesignBox::sendSelected);

    textAction = new QAction(tr("标签(&T)"), this);
    connect(textAction, &QAction::triggered, this, &DesignBox::editText);
    scriptAction = new QAction(tr("公式(&S)"), this);
    connect(scriptAction, &QAction::triggered, this, &DesignBox::editScript);
    priorityAction = new QAction(tr("排序(&D)"), this);
    connect(priorityAction, &QAction::triggered, this, &DesignBox::setPriority);
    cloneAction = new QAction(tr("克隆(&C)"), this);
    connect(cloneAction, &QAction::triggered, this, &DesignBox::sendClone);
    refreshAction = new QAction(tr("刷新(&E)"), this);
    connect(refreshAction, &QAction::triggered, this, &DesignBox::refreshIco);

    setCheckable(true);
    setAutoExclusive(true);
    setStyleSheet(QStringLiteral("QPushButton:checked{border:2px groove red;border-radius:10px;padding:10px;}"));
}

QList<QAction*> DesignBox::menuActions() const
{
    return { textAction, scriptAction, priorityAction, cloneAction, refreshAction };
}

namespace {
// The time limit as last read or set; 0 until the first run reads the setting.
int g_timeLimitSeconds = 0;

int validLimit(int seconds)
{
    return seconds > 0 ? seconds : 10;
}
}

int DesignBox::timeLimitSeconds()
{
    // Read once: every run asks, and the settings store costs more than a short formula.
    if (g_timeLimitSeconds == 0)
        g_timeLimitSeconds = validLimit(LocalSetting::value(QString::fromLatin1(timeLimitKey), 10).toInt());
    return g_timeLimitSeconds;
}

void DesignBox::setTimeLimitSeconds(int seconds)
{
    LocalSetting::setValue(QString::fromLatin1(timeLimitKey), seconds);
    g_timeLimitSeconds = validLimit(seconds);
}

void DesignBox::loadInfo(int designId)
{
    id = designId;
    row = std::make_unique<DesignRow>();
    row->load(designId);
    if (designId < 0)
        return;
    showRow();
}

void DesignBox::showRow()
{
    name = row->name;
    if (editor) {
        editor->setScript(row->script);
        editor->setScriptExt(row->scriptExt);
    }
    setText(QString());
    if (!g_icon_hidden) {
        if (g_icon_cache) {
            const QString path = row->picFilePath();
            if (!QFile::exists(path) && !row->picture.isEmpty()) {
                QFile file(path);
                if (file.open(QIODevice::ReadWrite | QIODevice::Truncate))
                    file.write(row->picture);
            }
            setIcon(QIcon(path));
        } else {
            QPixmap pixmap;
            pixmap.loadFromData(row->picture);
            setIcon(QIcon(pixmap));
        }
    }
    // The icon is made: the picture's bytes (often tens of kilobytes) are not kept per tile.
    row->picture = QByteArray();
    setIconSize(QSize(g_icon_width, g_icon_height));
    tagLabel->setText(row->tag);
    priorityLabel->setText(MoneyText::text(row->priority));
    titleLabel->setText(tr("%1(%2)").arg(row->group, row->name));
    loaded = true;
    emit readyToRun();
}

void DesignBox::sendSelected()
{
    emit focusedOn(id, name);
}

void DesignBox::refreshIco()
{
    if (row)
        row->removePicFile();
    loadInfo(id);
}

bool DesignBox::isGridBarDesign() const
{
    return row && row->group.contains(tr("格条"));
}

QString DesignBox::group() const
{
    return row ? row->group : QString();
}

void DesignBox::clear()
{
    tagLabel->clear();
    priorityLabel->clear();
    titleLabel->clear();
    id = -1;
    setIcon(QIcon());
    loaded = false;
}

void DesignBox::hidePriority()
{
    priorityLabel->hide();
    menuOn = false;
}

void DesignBox::mouseDoubleClickEvent(QMouseEvent*)
{
    emit selectedThis(id);
}

QString DesignBox::rawScript() const
{
    if (editor)
        return editor->script() + editor->scriptExt();
    return row ? row->script + row->scriptExt : QString();
}

QString DesignBox::composeScript()
{
    QString text = rawScript();
    OrderFormScript::translate(text);
    return text;
}

std::shared_ptr<DesignBox::Compiled> DesignBox::compiled()
{
    // The stored texts are the same strings from run to run until the design is loaded again: found
    // again at once, without reading a formula of some thousand characters to hash and compare it.
    if (!editor && row && lastCompiled && row->script.isSharedWith(lastScript)
        && row->scriptExt.isSharedWith(lastScriptExt))
        return lastCompiled;
    const QString raw = rawScript();
    auto it = compiledScripts.constFind(raw);
    if (it == compiledScripts.constEnd()) {
        if (compiledScripts.size() >= compiledLimit)
            compiledScripts.clear();
        auto made = std::make_shared<Compiled>();
        made->script = composeScript();
        static const QRegularExpression declares(QStringLiteral("\\bvar\\b"));
        made->declares = made->script.contains(declares);
        exportDeclaredFunctions(made->script);
        if (!made->script.isEmpty()) {
            // The script object's functions are globals of the engine too (makeObject), so the
            // function runs the block inside "with(make)" as it stands: a name looked up through
            // "with" costs twice as much, and a formula names some thousand a run.
            static const QString withMake = QStringLiteral("with(make) ");
            const QString body = made->script.startsWith(withMake) ? made->script.mid(withMake.size()) : made->script;
            // Opened on the formula's first line, so the engine's line numbers stay those of the script.
            const QString function = made->declares
                ? QStringLiteral("(function(){with(this){") + body + QStringLiteral("\n}})")
                : QStringLiteral("(function(){") + body + QStringLiteral("\n})");
            const QJSValue fn = engine->evaluate(function);
            if (fn.isError())
                made->syntaxError = fn;
            else
                made->function = fn;
        }
        it = compiledScripts.insert(raw, made);
    }
    const std::shared_ptr<Compiled>& c = *it;
    lastScript = row ? row->script : QString();
    lastScriptExt = row ? row->scriptExt : QString();
    lastCompiled = editor ? nullptr : c;
    return c;
}

void DesignBox::exportDeclaredFunctions(QString& script)
{
    // The formula runs inside a block ("with(make) { ... }"), where the engine keeps a declared
    // function to the block: the functions it names are made globals at the block's end, so that
    // the tile's next runs find them as they find its other globals. Names of functions nested in
    // others are not functions at that point and stay as they are.
    static const QRegularExpression declared(QStringLiteral("\\bfunction\\s+([\\p{L}_$][\\p{L}\\p{N}_$]*)\\s*\\("),
        QRegularExpression::UseUnicodePropertiesOption);
    const int end = int(script.lastIndexOf(QLatin1Char('}')));
    if (end < 0)
        return;
    QString exports;
    QStringList seen;
    for (auto it = declared.globalMatch(script); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (seen.contains(name))
            continue;
        seen << name;
        exports += QStringLiteral(" if (typeof %1 === 'function') this.%1 = %1;").arg(name);
    }
    if (!exports.isEmpty())
        script.insert(end, exports + QLatin1Char('\n'));
}

QJSValue DesignBox::makeObject(QObject* script)
{
    if (makeSource == script && !makeValue.isUndefined())
        return makeValue;
    // A plain object of the script object's functions: a formula names them hundreds of times a run, and
    // a method looked up on the wrapped object costs as much as the call itself.
    QJSValue wrapped = engine->newQObject(script);
    QJSValue object = engine->newObject();
    const QMetaObject* meta = script->metaObject();
    for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.access() != QMetaMethod::Public || method.methodType() == QMetaMethod::Signal)
            continue;
        const QString methodName = QString::fromLatin1(method.name());
        if (!object.hasOwnProperty(methodName))
            object.setProperty(methodName, wrapped.property(methodName));
    }
    engine->globalObject().property(QStringLiteral("Object")).property(QStringLiteral("freeze")).call({ object });
    // The same functions as globals that a formula cannot overwrite, as it cannot those of "make".
    static const QString defineGlobals
        = QStringLiteral("(function (make) { Object.getOwnPropertyNames(make).forEach(function (name) {"
                         " Object.defineProperty(this, name, { value: make[name], writable: false, enumerable: false,"
                         " configurable: true }); }, this); })");
    engine->evaluate(defineGlobals).call({ object });
    makeSource = script;
    makeValue = object;
    return object;
}

void DesignBox::runScript(QObject* script)
{
    if (!row || !script)
        return;
    if (!engine) {
        engine = std::make_unique<QJSEngine>();
        watchdog = std::make_unique<FormulaWatchdog>(engine.get());
    }
    QJSEngine::setObjectOwnership(script, QJSEngine::CppOwnership);
    engine->globalObject().setProperty(QStringLiteral("make"), makeObject(script));

    if (auto* orderFormScript = qobject_cast<OrderFormScript*>(script))
        orderFormScript->beginRun();
    // Held for the run: a question the formula asks lets other events run meanwhile.
    const std::shared_ptr<Compiled> c = compiled();
    if (c->script.isEmpty())
        return;
    if (c->syntaxError.isError()) {
        reportError(c->syntaxError, QStringList(), false, c->script);
        return;
    }
    QStringList stack;
    QJSValue result;
    const bool global = c->declares && !c->declared;
    c->declared = true;
    watchdog->start(timeLimitSeconds() * 1000);
    if (global) {
        result = engine->evaluate(c->script, QString(), 1, &stack);
    } else {
        // The compiled function runs again as it is: evaluating even a short call reads and compiles
        // its text anew, some milliseconds a line. A managed call leaves what the formula threw pending
        // in the engine, and an evaluation (of nothing, which then reads nothing) takes it with the trace
        // of the throw: a formula may throw a plain text that carries no line of its own.
        result = QJSManagedValue(c->function, engine.get()).call();
        if (engine->hasError())
            result = engine->evaluate(QString(), QString(), 1, &stack);
    }
    watchdog->finish();
    const bool thrown = !stack.isEmpty();
    if (thrown || watchdog->fired())
        reportError(result, stack, watchdog->fired(), c->script);
}

void DesignBox::reportError(const QJSValue& error, const QStringList& stack, bool timedOut, const QString& script)
{
    QString message = error.toString();
    if (timedOut)
        message = tr("公式运行超过%1秒，已被中止").arg(timeLimitSeconds());
    // A thrown plain value has no line or trace of its own: the engine's trace of the throw has them,
    // its first entry ("function:line:column:file") being where it was thrown.
    int line = error.property(QStringLiteral("lineNumber")).toInt();
    if (!error.isError() && !stack.isEmpty())
        line = stack.first().section(QLatin1Char(':'), 1, 1).toInt();
    message += tr("\n行号:%1\n").arg(line);
    const QJSValue trace = error.property(QStringLiteral("stack"));
    for (const QString& entry : trace.isString() ? trace.toString().split(QLatin1Char('\n')) : stack)
        message += entry;
    ScriptDebugDlg dlg(this);
    dlg.setMessage(message);
    dlg.setScript(script);
    dlg.exec();
}

void DesignBox::contextMenuEvent(QContextMenuEvent* event)
{
    if (!menuOn)
        return;
    QMenu menu(this);
    menu.addAction(textAction);
    menu.addAction(scriptAction);
    menu.addAction(cloneAction);
    menu.addAction(priorityAction);
    menu.addAction(refreshAction);
    scriptAction->setEnabled(loaded);
    textAction->setEnabled(loaded && modify);
    priorityAction->setEnabled(loaded && modify);
    cloneAction->setEnabled(loaded && modify);
    refreshAction->setEnabled(true);
    menu.exec(event->globalPos());
}

void DesignBox::editText()
{
    if (!textEdit) {
        textEdit = new TextEdit(this);
        connect(textEdit, &TextEdit::sSave, this, &DesignBox::saveText);
    }
    textEdit->setHtml(row ? row->tag : QString());
    textEdit->show();
}

void DesignBox::saveText()
{
    if (!row)
        return;
    const QString before = row->tag;
    row->tag = textEdit->toHtml();
    if (!row->saveTag()) {
        // Nothing was stored: the tile keeps showing the stored tag and the window keeps the typed one.
        row->tag = before;
        textEdit->keepOpen();
        XInfoDlg::information(textEdit, tr("提示"), RecordSql::failureText(tr("标签保存失败，该加工样式可能已被删除")));
        return;
    }
    tagLabel->setText(row->tag);
}

void DesignBox::setPriority()
{
    if (!row)
        return;
    bool ok = false;
    const QString text = QInputDialog::getText(
        this, tr("修改排序"), tr("序号"), QLineEdit::Normal, MoneyText::text(row->priority), &ok);
    if (!ok || text.isEmpty())
        return;
    // A word is no order: it is refused, never stored as 0.
    double priority = 0;
    if (!NumberField::readTyped(this, tr("序号"), text, &priority))
        return;
    const double before = row->priority;
    row->priority = priority;
    if (!row->savePriority()) {
        row->priority = before;
        XInfoDlg::information(this, tr("提示"), RecordSql::failureText(tr("保存失败，该加工样式可能已被删除")));
        return;
    }
    priorityLabel->setText(MoneyText::text(priority));
    emit needRefresh();
}

void DesignBox::editScript()
{
    if (!row)
        return;
    if (!editor) {
        editor = new FormulaEditor(this);
        connect(editor, &FormulaEditor::saveScript, this, &DesignBox::saveScript);
        connect(editor, &FormulaEditor::runScript, this, &DesignBox::readyToRun);
        editor->allowEditing(UserModel::currentUser()->hasPrivilege(QString::fromUtf8(formulaPrivilege)));
    }
    editor->setScript(row->script);
    editor->setScriptExt(row->scriptExt);
    editor->setWindowTitle(row->name + tr("--公式编辑[*]"));
    editor->show();
}

void DesignBox::saveScript()
{
    if (!row || !editor)
        return;
    if (!UserModel::currentUser()->checkPrivilege(this, QString::fromUtf8(formulaPrivilege), tr("权限不够")))
        return;
    row->script = editor->script();
    row->scriptExt = editor->scriptExt();
    if (!row->saveScripts())
        XInfoDlg::information(this, tr("提示"),
            RecordSql::failureText(tr("保存出错,请将公式复制出来，保存的记事本中,\n并即时联系技术支持工程师")));
    editor->hide();
}

void DesignBox::sendClone()
{
    emit clone(id);
}
