/*
 * Checks the text functions behind the formula wizards by comparing the script they generate,
 * whole or by telling fragments, with expected strings. Variable names come from a conversion
 * function handed to output(), quick() and translateExpression(); the tests pass py, which asks
 * the shared dictionary, except for one that needs a fake reading. Qt Test runs initTestCase()
 * first and then each test slot, once per row where a slot of the same name plus _data exists. On
 * success ok() holds and text is compared; on refusal the tests look at error and, in several
 * cases, at text having stayed empty.
 */
#include "pinyindb.h"
#include "programdir.h"
#include "testsupport.h"
#include "wizardtext.h"

#include <QFile>
#include <QtTest>

using namespace WizardText;

// The formula texts of the wizards, as functions of the typed fields, against the shipped dictionary.
class TestWizardText : public QObject {
    Q_OBJECT

    static QString py(const QString& text) { return PinyinDb::instance()->toPinyin(text); }
    // join() puts a line feed only between the entries, so the last one is added by hand: the
    // generated page ends every line, including its final one.
    static QString lines(const QStringList& list) { return list.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

    // Builds a request with the fields that stay the same across the tests. The count is the
    // script variable c, which is why the expected statements show a bare c where the number of
    // pieces goes. Size, item name and colour picking are left for the caller to set.
    static Output outputOf(Output::Kind kind, const QString& name)
    {
        Output o;
        o.kind = kind;
        o.name = name;
        o.count = QStringLiteral("c");
        return o;
    }

    // The default page of the quick generator, line by line.
    static QStringList quickDefaultLines()
    {
        // The comparison is exact, so the uneven blanks count too: "- 0;" for guangqi but "- 0 ;"
        // for hengtou, and a trailing blank after "//计算光企". Order matters inside the page as well.
        // h, w and c are set first because later statements use c, and guangqi and hengtou come
        // before boligao, bolikuan and the finished door size, which are computed from them. Empty
        // entries stand for blank lines.
        return { "h = 门洞高；", "w = 门洞宽；", "c = 门扇数；", "//计算光企 ", "guangqi = 输入高 - 0;",
            "输出型材('光企', guangqi, 2*c);", "//计算横头", "hengtou = 输入宽 - 0 ;",
            "输出型材('横头', hengtou, 2*c);", "//计算边框", "biankuang = 输入高 - 0 ;",
            "输出型材('边框', biankuang, 2*c);", "//计算上滑", "shanghua = 输入宽 - 0 ;",
            "输出型材('上滑', shanghua, 门扇数 );", "//计算轨道", "guidao = 输入宽 - 0 ;",
            "输出型材('轨道', guidao, 1);", "", "//计算玻璃高", "boligao = guangqi - 0 ;", "//计算玻璃宽",
            "bolikuan = hengtou - 0 ;", "输出玻璃(boligao, bolikuan, c);", "//配件", "输出配件('锁', 1);", "", "",
            "格条计算输入高= boligao;", "格条计算输入宽= bolikuan;", "", "//通过公式设置产品名称款式",
            "设置款式('您的款式名');", "设置产品('您的产品名');", "", "//自动设置单价", "设置单价(0);",
            "设置最小面积(0);", "", "//计算成品门高", "chengpinmengao = guangqi - 0;", "//计算成品门宽",
            "chengpinmenkuan = hengtou - 0;", "设置成品门尺寸(chengpinmengao,chengpinmenkuan,c);" };
    }

private slots:
    // Qt Test skips the other tests when this slot fails, so a missing or different dictionary
    // shows up once here instead of as a string of puzzling text mismatches.
    void initTestCase()
    {
        // The program folder has to be set up before programDir() is used to look for pinyin.dat
        // and before py() first asks the dictionary.
        QVERIFY(!TestSupport::makeProgramDir().isEmpty());
        QVERIFY2(QFile::exists(programDir() + QStringLiteral("/pinyin.dat")), "the build makes pinyin.dat");
        // The readings the expected texts rely on.
        QCOMPARE(py("光企横头边框上滑轨道玻璃高玻璃宽压线"),
            QStringLiteral("guangqihengtoubiankuangshanghuaguidaoboligaobolikuanyaxian"));
    }

    // Values are handed out by the rank of the marker numbers found in the template, not by the
    // numbers themselves, and the text of a value is never searched for markers again.
    void fillInOnePass_data()
    {
        QTest::addColumn<QString>("tpl");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QString>("expected");
        QTest::newRow("in order") << "%1 = %2;" << QStringList { "a", "b" } << "a = b;";
        // Replacing one marker after the other would fail here: %1 becomes "%2", the next step
        // fills that too, and the result is "x%1 = x%1;". A single pass keeps the typed "%2" and
        // gives "%2 = x%1;".
        QTest::newRow("value holding a marker stays") << "%1 = %2;" << QStringList { "%2", "x%1" } << "%2 = x%1;";
        // The lowest marker present is %1 and takes "a"; the next one present is %3 and takes "b",
        // although no %2 exists. The template "%3-%1" therefore reads "b-a".
        QTest::newRow("lowest marker first") << "%3-%1" << QStringList { "a", "b" } << "b-a";
        // Sorted by number the markers are 1, 2, 10, so %2 gets "b" and %10 gets "c". Reading %10
        // as %1 followed by a zero would give "a a0 b" instead.
        QTest::newRow("tenth marker is not first plus zero") << "%1 %10 %2" << QStringList { "a", "b", "c" } << "a c b";
        QTest::newRow("marker repeated") << "%1+%1" << QStringList { "x" } << "x+x";
        // Running out of values is no error: the markers left over stay in the text unchanged.
        QTest::newRow("too few values leave markers") << "%1 %2" << QStringList { "a" } << "a %2";
        QTest::newRow("percent without digit") << "100% %1" << QStringList { "a" } << "100% a";
        QTest::newRow("empty value") << "'%1'" << QStringList { "" } << "''";
    }
    void fillInOnePass()
    {
        QFETCH(QString, tpl);
        QFETCH(QStringList, values);
        QFETCH(QString, expected);
        QCOMPARE(fill(tpl, values), expected);
    }

    // quoted() has to give a literal that the script reads back as exactly the typed text,
    // whatever characters the user put in.
    void quotedLiterals_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "玻璃"
                               << "'玻璃'";
        QTest::newRow("apostrophe") << "O'Neil"
                                    << "'O\\'Neil'";
        // The text is a, a backslash and an apostrophe, and both special characters need their own
        // escape. If only the apostrophe were escaped, the typed backslash would pair with the
        // added one and the apostrophe would end the literal early.
        QTest::newRow("backslash before quote") << "a\\'"
                                                << "'a\\\\\\''";
        // A raw line feed would split the literal over two script lines, so it is written as a
        // backslash followed by n.
        QTest::newRow("line break") << "a\nb"
                                    << "'a\\nb'";
        QTest::newRow("empty") << ""
                               << "''";
    }
    void quotedLiterals()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(quoted(text), expected);
    }

    // A usable variable name must be well formed and also free: "if" and "make" are spelled
    // correctly but are refused because the script already gives them a meaning.
    void identifiers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::newRow("pinyin") << "diaojiao" << true;
        QTest::newRow("with digit") << "jiaodu1" << true;
        QTest::newRow("leading digit") << "1a" << false;
        QTest::newRow("blank inside") << "a b" << false;
        QTest::newRow("keyword") << "if" << false;
        QTest::newRow("script object") << "make" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("quote") << "a'" << false;
    }
    void identifiers()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QCOMPARE(isIdentifier(text), ok);
    }

    // For profile and universal output the name is converted to a variable, the size is assigned
    // to it, and the variable is passed to the output call: 横头 gives hengtou. The expected text
    // begins with a line feed, so the statement starts on its own line when inserted. An item name
    // switches to the long form, which adds further arguments with the item name as the last one.
    void outputStatements_data()
    {
        // The enum value travels through the data table as a plain int and is cast back to
        // Output::Kind in the test.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("itemName");
        QTest::addColumn<bool>("pickColor");
        QTest::addColumn<QString>("expected");
        QTest::newRow("profile worked example")
            << int(Output::ProxMatter) << "横头"
            << "(w -39)/(c-1)"
            << "" << false << "\nhengtou = (w -39)/(c-1); // \n输出型材('横头', hengtou, c);\n";
        QTest::newRow("universal all empty")
            << int(Output::Basic) << "压线"
            << ""
            << "" << false
            << "\nyaxian = 0; //请完成此处计算，如果已有计算请将此行删除  \n万能输出('压线', yaxian,  0 , c, );\n";
        QTest::newRow("universal long form")
            << int(Output::Basic) << "压线"
            << "h"
            << "压线条" << false << "\nyaxian = h; // \n万能输出('压线', yaxian,  0 , c,  0 , '', '' ,'压线条');\n";
        QTest::newRow("profile picks colour, short form")
            << int(Output::ProxMatter) << "横头"
            << "w"
            << "" << true
            << "\nhengtou = w; // \nyanse = 选择颜色('请选择[横头]的颜色');\n输出型材('横头', hengtou, c);\n";
        // In the long form the picked colour fills the fourth argument, so yanse must be assigned
        // before the call. Compare the fitting row, where no colour is picked and that kind of
        // place holds ''.
        QTest::newRow("profile long form with picked colour")
            << int(Output::ProxMatter) << "横头"
            << "w"
            << "横头料" << true
            << "\nhengtou = w; // \nyanse = 选择颜色('请选择[横头]的颜色');\n"
               "输出型材('横头', hengtou, c, yanse, '', '横头料');\n";
        QTest::newRow("glass") << int(Output::Glass) << "玻璃"
                               << ""
                               << "" << false
                               << "\n//计算玻璃高\nboligao = 0;\n//计算玻璃宽\nbolikuan = 0;\n"
                                  "输出玻璃(boligao, bolikuan, c);\n";
        // A fitting has no size to compute, so no variable line is written and the name appears
        // only as a quoted argument.
        QTest::newRow("fitting long form") << int(Output::Addon) << "把手"
                                           << ""
                                           << "把手A" << false << "\n输出配件('把手', c, '', '', '把手A');\n";
        QTest::newRow("rectangle")
            << int(Output::Rectangle) << "长方形板"
            << ""
            << "" << false << "\n//计算高\ngao = 0;\n//计算宽\nkuan = 0;\n输出长方形('长方形板',gao, kuan, c);\n";
        // Counting '梯形' as the first argument, '板' is the tenth. It must come out whole and not as
        // the first argument followed by a zero, the mix-up that fillInOnePass() checks on bare
        // templates.
        QTest::newRow("trapezoid long form has a tenth argument")
            << int(Output::Echelon) << "梯形"
            << ""
            << "板" << false
            << "\n//梯形上底\nshangdi = 0;\n//梯形下底\nxiadi = 0;\n//梯形高\ngao = 0;\n//梯形角度1\njiaodu1 = 0;\n"
               "//梯形角度2\njiaodu2 = 0;\n输出梯形('梯形', shangdi, xiadi, gao, jiaodu1 ,jiaodu2 ,c ,'' ,'' ,'板');\n";
        // Hostile names: the quote is escaped, a typed marker stays as typed.
        QTest::newRow("apostrophe in name") << int(Output::Addon) << "O'型锁"
                                            << ""
                                            << "" << false << "\n输出配件('O\\'型锁', c);\n";
        // Both typed texts look like template markers. If the finished statement were filled a
        // second time, the "%2" in the name would be replaced by another argument.
        QTest::newRow("marker in name and item") << int(Output::Addon) << "锁%2"
                                                 << ""
                                                 << "%1" << false << "\n输出配件('锁%2', c, '', '', '%1');\n";
    }
    void outputStatements()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, size);
        QFETCH(QString, itemName);
        QFETCH(bool, pickColor);
        QFETCH(QString, expected);
        Output o = outputOf(Output::Kind(kind), name);
        o.size = size;
        o.itemName = itemName;
        o.pickColor = pickColor;
        // The conversion is passed in as a function, so output() itself needs no dictionary;
        // leafCountVariable() uses this to supply a reading of its own.
        const Result r = output(o, py);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.text, expected);
    }

    // Names that give no usable variable must be refused with an error quoting the culprit: the
    // typed name when it has no reading, or the variable when two would collide.
    void outputVariableProblems_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("pickColor");
        QTest::addColumn<QString>("inError");
        QTest::newRow("latin only") << "ABC" << false << "ABC";
        QTest::newRow("blanks and digits") << " 12 " << false << "12";
        // 颜色 reads yanse, the same variable the colour picker line assigns. With both in one text
        // the size would overwrite the picked colour, or the other way round.
        QTest::newRow("same as the colour picker") << "颜色" << true << "yanse";
        QTest::newRow("latin letter") << "C" << false << "C";
    }
    void outputVariableProblems()
    {
        QFETCH(QString, name);
        QFETCH(bool, pickColor);
        QFETCH(QString, inError);
        // Universal and profile output both assign their size to a variable made from the name, so
        // both must refuse the same names. The fitting checked after the loop quotes the name only
        // and accepts it.
        for (const Output::Kind kind : { Output::Basic, Output::ProxMatter }) {
            Output o = outputOf(kind, name);
            o.pickColor = pickColor;
            const Result r = output(o, py);
            QVERIFY(!r.ok());
            QVERIFY(r.text.isEmpty());
            QVERIFY2(r.error.contains(inError), qPrintable(r.error));
        }
        // Wizards that write no variable of the name don't care.
        QVERIFY(output(outputOf(Output::Addon, name), py).ok());
    }

    void leafCountVariable()
    {
        // "c" from a name would overwrite the leaf count; a fake dictionary gives it.
        const Result r = output(
            outputOf(Output::ProxMatter, QStringLiteral("测")), [](const QString&) { return QStringLiteral("c"); });
        // The message speaks of 门扇数, the quantity that c holds in the generated page, since a user
        // who typed a Chinese name would not recognise a bare c.
        QVERIFY(!r.ok());
        QVERIFY(r.error.contains(QStringLiteral("门扇数")));
    }

    void ifAskTexts()
    {
        // Both branches are inserted as typed and get a semicolon appended, even when the typed
        // text is a script comment. The question is the only part that is quoted.
        QCOMPARE(ifAsk("如：是否带百叶", "//选择\"是\"的计算", "//选择\"否\"的计算"),
            QStringLiteral("\n如果( 询问 ('如：是否带百叶') ) "
                           "\n{\n\t//选择\"是\"的计算;\n}\n否则\n{\n\t//选择\"否\"的计算;\n}\n"));
        QCOMPARE(ifAsk("", "", "x = 1"), QStringLiteral("\n如果( 询问 ('') ) \n{\n\t;\n}\n否则\n{\n\tx = 1;\n}\n"));
        // The text opens with a line feed, so section 0 is empty and section 1 is the condition
        // line. It shows the apostrophes escaped and the typed %1 left alone.
        QCOMPARE(ifAsk("带'百叶'%1", "a", "b").section('\n', 1, 1), QStringLiteral("如果( 询问 ('带\\'百叶\\'%1') ) "));
    }

    // A number default goes into the call bare and a text default goes in quoted: the same "10"
    // becomes 10 in 输入数字 and '10' in 输入文字.
    void inputTexts_data()
    {
        QTest::addColumn<bool>("number");
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("line");
        QTest::newRow("number") << true << "吊脚"
                                << "10"
                                << "diaojiao = 输入数字('吊脚',10 );";
        QTest::newRow("text") << false << "吊脚"
                              << "10"
                              << "diaojiao = 输入文字('吊脚','10' );";
        QTest::newRow("text empty default") << false << "吊脚"
                                            << ""
                                            << "diaojiao = 输入文字('吊脚','' );";
        // Since the number is written without quotes, an empty field would leave a gap in the
        // argument list; a 0 is put there instead.
        QTest::newRow("number empty default is zero") << true << "吊脚"
                                                      << ""
                                                      << "diaojiao = 输入数字('吊脚',0 );";
        // The default is not checked for being a plain number, so a formula such as h/10 reaches
        // the script as it was typed.
        QTest::newRow("number default is an expression") << true << "吊脚"
                                                         << "h/10"
                                                         << "diaojiao = 输入数字('吊脚',h/10 );";
        QTest::newRow("quotes in prompt and text") << false << "吊'脚"
                                                   << "it's"
                                                   << "diaojiao = 输入文字('吊\\'脚','it\\'s' );";
        QTest::newRow("markers stay") << false << "%2"
                                      << "%1"
                                      << "diaojiao = 输入文字('%2','%1' );";
    }
    void inputTexts()
    {
        QFETCH(bool, number);
        QFETCH(QString, prompt);
        QFETCH(QString, value);
        QFETCH(QString, line);
        const Result r = input(number, prompt, value, QStringLiteral("diaojiao"));
        QVERIFY2(r.ok(), qPrintable(r.error));
        // Each row gives only the input line itself. The note naming the variable and the
        // surrounding line feeds are the same for every row and are added here.
        QCOMPARE(r.text, QStringLiteral("\n//输入值保存在符号:diaojiao\n") + line + QStringLiteral("\n"));
    }

    void inputRefusesBadVariables_data()
    {
        QTest::addColumn<QString>("variable");
        QTest::newRow("empty") << "";
        QTest::newRow("blank inside") << "diao jiao";
        QTest::newRow("quote") << "a'b";
        QTest::newRow("keyword") << "new";
        // "h" is spelled correctly, but generated pages keep the door height in it ("h = 门洞高；").
        // An input stored there would change every later size that uses it.
        QTest::newRow("door height") << "h";
    }
    void inputRefusesBadVariables()
    {
        QFETCH(QString, variable);
        const Result r = input(true, QStringLiteral("吊脚"), QStringLiteral("1"), variable);
        QVERIFY(!r.ok());
        QVERIFY(r.text.isEmpty());
        QVERIFY(!r.error.isEmpty());
    }

    // The choice is stored in xuanze, and each option adds one quoted argument to the call and one
    // block comparing xuanze with that same literal. With no options only the call is written.
    void multiSelectTexts_data()
    {
        QTest::addColumn<QString>("prompt");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no options") << "提示信息" << QStringList() << "\nxuanze = 多种选择('提示信息');\n";
        QTest::newRow("two options")
            << "提示信息" << QStringList { "A", "B" }
            << "\nxuanze = 多种选择('提示信息','A','B');\n如果(xuanze == 'A')\n{\n   //选择'A'时完成的操作\n\n}\n"
               "如果(xuanze == 'B')\n{\n   //选择'B'时完成的操作\n\n}\n";
        QTest::newRow("empty prompt and option") << "" << QStringList { "" }
                                                 << "\nxuanze = 多种选择('','');\n如果(xuanze == '')\n{\n   "
                                                    "//选择''时完成的操作\n\n}\n";
        // The option 8' is escaped in the call and in the comparison, which must match each other,
        // but stands as typed in the comment line, where no literal has to be closed.
        QTest::newRow("quote and marker")
            << "选'%1" << QStringList { "8'" }
            << "\nxuanze = 多种选择('选\\'%1','8\\'');\n如果(xuanze == '8\\'')\n{\n   //选择'8''时完成的操作\n\n}\n";
    }
    void promptBracketsStayBold()
    {
        // The translation shows a bracketed word of a prompt in bold; in values brackets are kept as text.
        QVERIFY(multiSelect(QStringLiteral("选[方向]"), { QStringLiteral("[左]") })
                    .text.startsWith(QStringLiteral("\nxuanze = 多种选择('选[方向]','\\u005b左\\u005d');\n")));
        QVERIFY(input(true, QStringLiteral("[吊脚]"), QStringLiteral("1"), QStringLiteral("diaojiao"))
                    .text.contains(QStringLiteral("输入数字('[吊脚]',1 );")));
        // The question dialog shows plain text, so there brackets stay brackets.
        QVERIFY(ifAsk(QStringLiteral("[百叶]"), QString(), QString())
                    .contains(QStringLiteral("询问 ('\\u005b百叶\\u005d')")));
    }

    void multiSelectTexts()
    {
        QFETCH(QString, prompt);
        QFETCH(QStringList, options);
        QFETCH(QString, expected);
        const Result r = multiSelect(prompt, options);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.text, expected);
    }

    void limits()
    {
        // Exactly MaxChoices options must pass and one more must be refused. The extra option "10"
        // and the "9" looked for in the error are written out, so they have to be changed together
        // with MaxChoices.
        QStringList options;
        for (int i = 1; i <= MaxChoices; ++i)
            options << QString::number(i);
        QVERIFY(multiSelect(QStringLiteral("p"), options).ok());
        options << QStringLiteral("10");
        Result r = multiSelect(QStringLiteral("p"), options);
        QVERIFY(!r.ok());
        QVERIFY(r.text.isEmpty());
        QVERIFY2(r.error.contains(QStringLiteral("9")), qPrintable(r.error));

        // The same boundary for processing steps, again with the numbers written out: 24 steps
        // pass, and the 25th leads to an error that states the limit of 24.
        QStringList steps;
        for (int i = 1; i <= MaxSteps; ++i)
            steps << QString::number(i);
        QVERIFY(processSteps(steps).ok());
        steps << QStringLiteral("25");
        r = processSteps(steps);
        QVERIFY(!r.ok());
        QVERIFY2(r.error.contains(QStringLiteral("24")), qPrintable(r.error));
    }

    // Steps keep the order in which they are given and may repeat: C, A, B is not sorted and A, A
    // is not merged. Unlike the other wizard texts, this one has no line feed at its end.
    void processTexts()
    {
        QCOMPARE(processSteps({}).text, QStringLiteral("\n设置加工环节();"));
        QCOMPARE(processSteps({ "C", "A", "B" }).text, QStringLiteral("\n设置加工环节('C','A','B');"));
        QCOMPARE(processSteps({ "A", "A" }).text, QStringLiteral("\n设置加工环节('A','A');"));
        QCOMPARE(processSteps({ "打'孔" }).text, QStringLiteral("\n设置加工环节('打\\'孔');"));
    }

    // Material names in an expression are replaced by the variables that the page computes for
    // them, and the blanks between the pieces are dropped.
    void expressions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("material") << "光企 - 10"
                                  << "guangqi-10";
        // 输入宽 is a name the script itself knows, so converting it to pinyin would refer to a
        // variable that nothing sets.
        QTest::newRow("input width kept") << "输入宽 + 5"
                                          << "输入宽+5";
        // "--" in a row's expression marks a fitting without a size of its own, so it must come
        // through unchanged; see quickRows().
        QTest::newRow("fitting") << "--"
                                 << "--";
        QTest::newRow("empty") << ""
                               << "";
        // Two blanks in a row produce an empty piece when the text is split at blanks. It must not
        // shift or swallow the neighbouring pieces.
        QTest::newRow("double blank keeps pieces") << "横头  - 1"
                                                   << "hengtou-1";
    }
    void expressions()
    {
        QFETCH(QString, expression);
        QFETCH(QString, expected);
        QCOMPARE(translateExpression(expression, py), expected);
    }

    void quickDefault()
    {
        const Result r = quick(quickDefaults(), py);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.text, lines(quickDefaultLines()));
    }

    void quickVariants()
    {
        // Turning simple off adds the trailing arguments to every output call. The last one is the
        // stock item: empty for profiles and glass without one, but the fitting's own name for the
        // lock.
        Quick q = quickDefaults();
        q.simple = false;
        Result r = quick(q, py);
        QVERIFY(r.ok());
        for (const char* line : { "输出型材('光企', guangqi, 2*c, '', '', '');\n",
                 "输出型材('上滑', shanghua, 门扇数, '', '', '');\n", "输出型材('轨道', guidao, 1, '', '', '');\n\n",
                 "输出玻璃(boligao, bolikuan, c, '', '', '');\n", "输出配件('锁', 1, '', '', '锁');\n" })
            QVERIFY2(r.text.contains(QString::fromUtf8(line)), line);

        // simple is still false here, so the picked values have places to go. Profiles take both
        // yanse and guige, while glass and fittings take only the colour and leave the second
        // place as ''. Both variables must be assigned before the first material is computed.
        q.pickColor = true;
        q.pickProxSpec = true;
        q.guangqi.stock = QStringLiteral("光企料A");
        r = quick(q, py);
        QVERIFY(r.ok());
        QVERIFY(r.text.startsWith(
            QStringLiteral("h = 门洞高；\nw = 门洞宽；\nc = 门扇数；\n//弹出选择框\n"
                           "yanse = 选择颜色('请选择材料颜色');\nguige = 选择规格('请选择[型材]规格');\n"
                           "//计算光企 \n")));
        QVERIFY(r.text.contains(QStringLiteral("输出型材('光企', guangqi, 2*c, yanse, guige, '光企料A');\n")));
        QVERIFY(r.text.contains(QStringLiteral("输出型材('横头', hengtou, 2*c, yanse, guige, '');\n")));
        QVERIFY(r.text.contains(QStringLiteral("输出玻璃(boligao, bolikuan, c, yanse, '', '');\n")));
        QVERIFY(r.text.contains(QStringLiteral("输出配件('锁', 1, yanse, '', '锁');\n")));

        // Starts again from the defaults to drop the choices made above. The drop and the top
        // light are read in before the materials, because guangqi subtracts both of them.
        q = quickDefaults();
        q.drop = true;
        q.topLight = true;
        r = quick(q, py);
        QVERIFY(r.ok());
        QVERIFY(
            r.text.contains(QStringLiteral("c = 门扇数；\n//吊脚\ndiaojiao = 输入数字('请如入吊脚','10');\n"
                                           "万能输出('吊脚',diaojiao);\n//带上亮\nshangliang = 输入上亮;\n//计算光企 \n"
                                           "guangqi = 输入高 - 0 - diaojiao - shangliang;\n")));
        // The frame height keeps its plain formula: the drop and the top light are taken off
        // guangqi and not off biankuang.
        QVERIFY(r.text.contains(QStringLiteral("biankuang = 输入高 - 0 ;\n")));
    }

    void quickRows()
    {
        Quick q = quickDefaults();
        // With these sections switched off, the page ends right after the extra rows, which is
        // what lets endsWith() below check them.
        q.gridBars = q.autoName = q.price = q.productSize = false;
        // The two rows take different paths. An expression gives a computed variable and a
        // universal output, whereas "--" gives a fitting output with just the name and the count
        // of 2.
        q.rows = { { "压线", "输入宽 - 30", "2", "仓库物料" }, { "把手", "--", "2", "仓库物料" } };
        Result r = quick(q, py);
        QVERIFY(r.ok());
        QVERIFY(r.text.endsWith(QStringLiteral("输出配件('锁', 1);\n//计算压线\nyaxian = 输入宽-30 ;\n"
                                               "万能输出('压线', yaxian, 0, 2);\n输出配件('把手', 2);\n\n")));
        // 仓库物料 counts as no item chosen and is not printed. The universal row then ends in '' and
        // the fitting falls back to its own name, '把手'.
        q.simple = false;
        r = quick(q, py);
        QVERIFY(r.text.endsWith(QStringLiteral("万能输出('压线', yaxian, 0, 2, 0, '', '', '');\n"
                                               "输出配件('把手', 2, '', '', '把手');\n\n")));
        // Once a real stock item is set, it replaces both the empty last argument and the
        // fitting's fallback name.
        q.rows[0].stock = QStringLiteral("压线条");
        q.rows[1].stock = QStringLiteral("执手");
        r = quick(q, py);
        QVERIFY(r.text.contains(QStringLiteral("万能输出('压线', yaxian, 0, 2, 0, '', '', '压线条');\n")));
        QVERIFY(r.text.contains(QStringLiteral("输出配件('把手', 2, '', '', '执手');\n")));
    }

    void quickHostileInput()
    {
        // Product name, product code and row name are quoted and therefore escaped. The count is a
        // script expression, so its "%2" is copied bare and must also survive the filling of the
        // template.
        Quick q = quickDefaults();
        q.productName = QStringLiteral("D'门 %1");
        q.productCode = QStringLiteral("款\\式");
        q.rows = { { "把'手", "--", "%2", "仓库物料" } };
        const Result r = quick(q, py);
        QVERIFY(r.ok());
        QVERIFY(r.text.contains(QStringLiteral("设置产品('D\\'门 %1');\n")));
        QVERIFY(r.text.contains(QStringLiteral("设置款式('款\\\\式');\n")));
        QVERIFY(r.text.contains(QStringLiteral("输出配件('把\\'手', %2);\n")));
    }

    void quickGridBarsFollowGlass()
    {
        // The glass variables are made from these names, so 玻高 gives bogao. The grid bar lines
        // must use the same variables as the glass output; a fixed boligao would refer to
        // something the page no longer assigns.
        Quick q = quickDefaults();
        q.glassHeightName = QStringLiteral("玻高");
        q.glassWidthName = QStringLiteral("玻宽");
        const Result r = quick(q, py);
        QVERIFY(r.ok());
        QVERIFY(r.text.contains(QStringLiteral("bogao = guangqi - 0 ;\n")));
        QVERIFY(r.text.contains(QStringLiteral("输出玻璃(bogao, bokuan, c);\n")));
        QVERIFY(r.text.contains(QStringLiteral("格条计算输入高= bogao;\n格条计算输入宽= bokuan;\n")));
    }

    // All variables of the page share one script, so a row must not reuse one that a material or
    // the drop already assigns: a second 光企 would overwrite guangqi.
    void quickVariableProblems_data()
    {
        QTest::addColumn<QString>("material");
        QTest::addColumn<QString>("rowName");
        QTest::addColumn<QString>("inError");
        QTest::newRow("material without reading") << "GQ"
                                                  << ""
                                                  << "GQ";
        QTest::newRow("row named like a material") << "光企"
                                                   << "光企"
                                                   << "guangqi";
        QTest::newRow("row named like the drop") << "光企"
                                                 << "吊脚"
                                                 << "diaojiao";
        QTest::newRow("row without reading") << "光企"
                                             << "PVC"
                                             << "PVC";
    }
    void quickVariableProblems()
    {
        QFETCH(QString, material);
        QFETCH(QString, rowName);
        QFETCH(QString, inError);
        Quick q = quickDefaults();
        // The drop is switched on for every row so that diaojiao is taken, which the row named 吊脚
        // needs in order to clash.
        q.drop = true;
        q.guangqi.name = material;
        if (!rowName.isEmpty())
            q.rows = { { rowName, "输入宽 - 1", "1", "仓库物料" } };
        const Result r = quick(q, py);
        QVERIFY(!r.ok());
        QVERIFY(r.text.isEmpty());
        QVERIFY2(r.error.contains(inError), qPrintable(r.error));
        // A fitting row of the same name writes no variable and clashes with nothing.
        if (rowName == QStringLiteral("光企")) {
            // The same name is accepted once the expression is "--", which shows that the refusal
            // depends on the variable and not on the repeated name.
            q.rows.first().expression = QStringLiteral("--");
            QVERIFY(quick(q, py).ok());
        }
    }
};

// Runs with a QCoreApplication only, so no test here may create widgets. The moc output is
// included below because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestWizardText)
#include "tst_wizardtext.moc"
