/*
 * Checks the cutting-plan functions of AutoStockUtil as plain calculations, with no database and
 * no widgets. Lengths and a piece count go through leftoverPlan and then barPlan into a text such
 * as 余2.35*1整5.85*1; the readers turn such a text back into lengths and counts, and
 * leftoverAssignment works out again which leftover gives how many pieces. Slots ending in _data
 * fill tables of rows, and QtTest runs the slot of the same name once per row. The tests share no
 * fields, so none depends on another having run.
 */
#include "autostockutil.h"

#include <QtTest>

// The cutting plan's pure rules: the planner's rounds, the plan text and its readers, the fit rule,
// and how a plan is read back into pieces per leftover and remainders per bar.
class TestCuttingPlan : public QObject {
    Q_OBJECT

private:
    // The plan as materialPlan builds it once the stock lengths are known.
    static QString plan(QList<double> leftovers, const QList<double>& bars, double piece, int count, int* left)
    {
        QString leftoverPart;
        QString barPart;
        // Leftovers go first because leftoverPlan lowers count by the pieces it places, so that
        // barPlan plans just the rest. With a leftover of 3.0 and two pieces of 1.5, one piece
        // lands on the leftover and one is passed on to the bars. The list is this helper's own
        // copy, since leftoverPlan also removes the entries it uses.
        AutoStockUtil::leftoverPlan(leftovers, piece, count, leftoverPart);
        // barPlan leaves count as it was. The number reported through left is therefore the pieces
        // handed on to the bars, not the pieces without a place: ten pieces on two bars of 6 still
        // give 10.
        AutoStockUtil::barPlan(bars, piece, count, barPart);
        *left = count;
        return leftoverPart + barPart;
    }

private slots:
    // A length holds a number of pieces only if it is longer than all of them together. Each round
    // places as many pieces as one length can hold and takes the shortest length that holds that
    // many. forBars is the count still open once the leftovers are planned.
    void planner_data()
    {
        QTest::addColumn<QList<double>>("leftovers");
        QTest::addColumn<QList<double>>("bars");
        QTest::addColumn<double>("piece");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("forBars");

        // Three pieces make 3.6, which is below 3.7, so one round places them all. 2.0 could hold
        // just one and stays unused.
        QTest::newRow("one leftover holds all three")
            << QList<double> { 2.0, 3.7 } << QList<double> { 6 } << 1.2 << 3 << "余3.7*1" << 0;
        QTest::newRow("a leftover exactly two pieces long holds one")
            << QList<double> { 3.0 } << QList<double> { 6 } << 1.5 << 2 << "余3*1整6*1" << 1;
        // In doubles 3 * 1.2 comes out as 3.5999999999999996, a hair below 3.6, so a bare
        // less-than would put three pieces here. The 1 left over demands that lengths equal but
        // for rounding count as equal.
        QTest::newRow("exact fit with float products")
            << QList<double> { 3.6 } << QList<double> {} << 1.2 << 3 << "余3.6*1" << 1;
        // Six pieces would use up a bar of 6 exactly, so each bar holds five and ten pieces take
        // two bars.
        QTest::newRow("ten metres from six-metre bars")
            << QList<double> {} << QList<double> { 6 } << 1.0 << 10 << "整6*2" << 10;
        QTest::newRow("leftovers grouped by length, ascending")
            << QList<double> { 1.8, 2.5, 2.5 } << QList<double> {} << 1.5 << 3 << "余1.8*1+2.5*2" << 0;
        QTest::newRow("shortest bar that holds the round")
            << QList<double> {} << QList<double> { 5, 6.5 } << 1.0 << 6 << "整6.5*1" << 6;
        // Six pieces go on 6.5 in the first round, and the last one goes on 5, the shortest bar
        // that holds it. The text lists lengths in ascending order, not in the order of the
        // rounds.
        QTest::newRow("rest on a shorter bar")
            << QList<double> {} << QList<double> { 5, 6.5 } << 1.0 << 7 << "整5*1+6.5*1" << 7;
        // With nothing placed even the markers are left out, so the text is empty while both
        // pieces still count as open.
        QTest::newRow("nothing fits anywhere") << QList<double> { 0.5 } << QList<double> { 1.0 } << 2.0 << 2 << "" << 2;
        QTest::newRow("no pieces") << QList<double> { 3.0 } << QList<double> { 6 } << 1.0 << 0 << "" << 0;
        // A bar of 1.5 holds one piece, so 150 pieces would need 150 bars, but the plan stops at
        // 100. The text alone thus does not tell that 50 pieces have no bar.
        QTest::newRow("at most a hundred bars")
            << QList<double> {} << QList<double> { 1.5 } << 1.0 << 150 << "整1.5*100" << 150;
        QTest::newRow("lengths written short")
            << QList<double> { 2.35 } << QList<double> { 5.85 } << 1.0 << 5 << "余2.35*1整5.85*1" << 3;
    }
    void planner()
    {
        QFETCH(QList<double>, leftovers);
        QFETCH(QList<double>, bars);
        QFETCH(double, piece);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QFETCH(int, forBars);
        int left = -1;
        QCOMPARE(plan(leftovers, bars, piece, count, &left), expected);
        QCOMPARE(left, forBars);
    }

    // The preset text shows that an empty list neither clears the output nor adds a marker to it,
    // and that it takes no piece off the count.
    void emptyListsLeaveTheOutputAlone()
    {
        QList<double> none;
        int count = 4;
        QString out = QStringLiteral("kept");
        AutoStockUtil::leftoverPlan(none, 1.0, count, out);
        QCOMPARE(out, QStringLiteral("kept"));
        QCOMPARE(count, 4);
        AutoStockUtil::barPlan(none, 1.0, count, out);
        QCOMPARE(out, QStringLiteral("kept"));
    }

    // leftoverPlan edits the caller's list. 3.7 holds all three pieces and is taken out, while 1.0
    // and 2.0 stay for whatever is planned next.
    void usedLeftoversLeaveTheList()
    {
        QList<double> leftovers { 1.0, 2.0, 3.7 };
        int count = 3;
        QString out;
        AutoStockUtil::leftoverPlan(leftovers, 1.2, count, out);
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping and
        // would split the macro's arguments at the comma inside the list.
        QCOMPARE(leftovers, (QList<double> { 1.0, 2.0 }));
        QCOMPARE(count, 0);
    }

    // The two part readers are lenient. Each returns true when its marker occurs exactly once,
    // drops an entry that has no count, and reads unreadable numbers as 0. readPlan, tested
    // further down, refuses such texts as a whole.
    void readers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("hasLeftovers");
        QTest::addColumn<QList<double>>("leftLengths");
        QTest::addColumn<QList<int>>("leftCounts");
        QTest::addColumn<bool>("hasBars");
        QTest::addColumn<QList<double>>("barLengths");
        QTest::addColumn<QList<int>>("barCounts");

        QTest::newRow("both parts") << "余1.2*1+2.35*2整6*3" << true << QList<double> { 1.2, 2.35 }
                                    << QList<int> { 1, 2 } << true << QList<double> { 6 } << QList<int> { 3 };
        QTest::newRow("blanks do not count") << " 余 1.2 * 1 + 2.35*2 整 6 * 3 " << true << QList<double> { 1.2, 2.35 }
                                             << QList<int> { 1, 2 } << true << QList<double> { 6 } << QList<int> { 3 };
        QTest::newRow("bar marker twice")
            << "整6*3整5*1" << false << QList<double> {} << QList<int> {} << false << QList<double> {} << QList<int> {};
        // A doubled leftover marker voids the leftover part alone; the bar part behind it is still
        // read.
        QTest::newRow("leftover marker twice") << "余1*1余2*1整6*1" << false << QList<double> {} << QList<int> {}
                                               << true << QList<double> { 6 } << QList<int> { 1 };
        QTest::newRow("entry without a count skipped")
            << "余2.5*2+3" << true << QList<double> { 2.5 } << QList<int> { 2 } << false << QList<double> {}
            << QList<int> {};
        // True with empty lists is a valid outcome, so a caller must not take true to mean that
        // there is a first entry.
        QTest::newRow("marker alone") << "余" << true << QList<double> {} << QList<int> {} << false << QList<double> {}
                                      << QList<int> {};
        QTest::newRow("no plan") << "普通出库" << false << QList<double> {} << QList<int> {} << false
                                 << QList<double> {} << QList<int> {};
        QTest::newRow("numbers that are none read 0")
            << "整x*y" << false << QList<double> {} << QList<int> {} << true << QList<double> { 0 } << QList<int> { 0 };
    }
    void readers()
    {
        QFETCH(QString, text);
        QFETCH(bool, hasLeftovers);
        QFETCH(QList<double>, leftLengths);
        QFETCH(QList<int>, leftCounts);
        QFETCH(bool, hasBars);
        QFETCH(QList<double>, barLengths);
        QFETCH(QList<int>, barCounts);

        QString copy = text;
        QList<double> lengths;
        QList<int> counts;
        // The leftover reader strips the blanks from the very string it is given, and the bar
        // reader then works on that altered string. Calling them in the other order would test
        // something else.
        QCOMPARE(AutoStockUtil::parseLeftoverPart(copy, lengths, counts), hasLeftovers);
        QCOMPARE(lengths, leftLengths);
        QCOMPARE(counts, leftCounts);
        QVERIFY(!copy.contains(QLatin1Char(' ')));
        // Emptied in between so that the bar results cannot contain leftover entries, whether or
        // not a reader clears its lists itself.
        lengths.clear();
        counts.clear();
        QCOMPARE(AutoStockUtil::parseBarPart(copy, lengths, counts), hasBars);
        QCOMPARE(lengths, barLengths);
        QCOMPARE(counts, barCounts);
    }

    // A note holds a plan only when its first word is made of whole entries "length*count", each length
    // above nothing and each count at least one; the stock-out takes its pieces by that plan.
    void plansOfNotes_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("isPlan");
        QTest::addColumn<QList<double>>("leftLengths");
        QTest::addColumn<QList<int>>("leftCounts");
        QTest::addColumn<QList<double>>("barLengths");
        QTest::addColumn<QList<int>>("barCounts");
        const QList<double> none;
        const QList<int> noCounts;
        // The blank ends the plan, and 左边 behind it is free text. Blanks therefore matter to
        // readPlan, unlike to the part readers above.
        QTest::newRow("both parts, a note behind") << "余1.2*1+2.35*2整6*3 左边" << true << QList<double> { 1.2, 2.35 }
                                                   << QList<int> { 1, 2 } << QList<double> { 6 } << QList<int> { 3 };
        QTest::newRow("bars only") << "整6*3" << true << none << noCounts << QList<double> { 6 } << QList<int> { 3 };
        QTest::newRow("a point without decimals")
            << "余2.*1" << true << QList<double> { 2 } << QList<int> { 1 } << none << noCounts;
        QTest::newRow("an exponent") << "余1.5e0*2+2E1*1" << true << QList<double> { 1.5, 20 } << QList<int> { 2, 1 }
                                     << none << noCounts;
        // Entries are parted at every plus, so this text becomes 2e, which has no count, and 0*1,
        // whose length is zero. An exponent can only be written without its plus, as in the row
        // above.
        QTest::newRow("an exponent's plus parts the entries")
            << "余2e+0*1" << false << none << noCounts << none << noCounts;
        QTest::newRow("an exponent without digits") << "余1e*2" << false << none << noCounts << none << noCounts;
        QTest::newRow("no digit before the point") << "余.5*1" << false << none << noCounts << none << noCounts;
        QTest::newRow("a count of none") << "余2.5*0" << false << none << noCounts << none << noCounts;
        QTest::newRow("a length of none") << "余0*1" << false << none << noCounts << none << noCounts;
        // The digits are well formed, but the value lies beyond 2147483647, the largest 32-bit
        // int, so the entry is refused rather than cut down to some other count.
        QTest::newRow("a count past the integers")
            << "余2.5*99999999999" << false << none << noCounts << none << noCounts;
        // The largest double is about 1.8e308, so 1e999 has no finite value and cannot serve as a
        // length.
        QTest::newRow("a length past the doubles") << "整1e999*1" << false << none << noCounts << none << noCounts;
        QTest::newRow("an entry left empty") << "余2.5*1++1*1" << false << none << noCounts << none << noCounts;
        QTest::newRow("a plus at the end") << "余2.5*1+" << false << none << noCounts << none << noCounts;
        QTest::newRow("a marker alone") << "余" << false << none << noCounts << none << noCounts;
        QTest::newRow("a sign") << "余-2.5*1" << false << none << noCounts << none << noCounts;
        // The full-width 2 is a digit in Unicode too, and QChar::isDigit would accept it. The plan
        // takes ASCII digits only.
        QTest::newRow("wide digits") << QString::fromUtf8("余２*1") << false << none << noCounts << none << noCounts;
        QTest::newRow("something behind the count") << "整6*3x" << false << none << noCounts << none << noCounts;
        QTest::newRow("no plan") << "普通出库" << false << none << noCounts << none << noCounts;
    }
    void plansOfNotes()
    {
        QFETCH(QString, note);
        QFETCH(bool, isPlan);
        AutoStockUtil::Plan plan;
        QCOMPARE(AutoStockUtil::readPlan(note, &plan), isPlan);
        // For a refused note only the verdict is fixed; what the Plan holds afterwards is left
        // open.
        if (!isPlan)
            return;
        QTEST(plan.leftLengths, "leftLengths");
        QTEST(plan.leftNumbers, "leftCounts");
        QTEST(plan.barLengths, "barLengths");
        QTEST(plan.barNumbers, "barCounts");
    }

    // The fit count takes the pieces that are not longer in total than the length (a piece exactly as long
    // fits), while the planner and the take of a leftover cut from a stock length only the pieces it is
    // strictly longer than (the fit count with the saw cut's room).
    void piecesFit_data()
    {
        QTest::addColumn<double>("whole");
        QTest::addColumn<double>("piece");
        QTest::addColumn<int>("fit");
        QTest::addColumn<int>("cut");
        // Six pieces of 1.0 fill 6.0 exactly, so six fit. Only five can be cut, because the length
        // has to be longer than the pieces together.
        QTest::newRow("exact multiple") << 6.0 << 1.0 << 6 << 5;
        QTest::newRow("one piece as long as the bar") << 6.0 << 6.0 << 1 << 0;
        QTest::newRow("exact with float products") << 3.6 << 1.2 << 3 << 2;
        QTest::newRow("room to spare") << 6.1 << 1.0 << 6 << 6;
        QTest::newRow("piece longer than the whole") << 1.0 << 2.0 << 0 << 0;
        QTest::newRow("999 fit") << 999.5 << 1.0 << 999 << 999;
        // -1 means a thousand or more, or no piece length, so it must be tested for before the
        // result is used as a number. Here 1000 pieces fit and give -1, while 999 can be cut and
        // are still reported.
        QTest::newRow("1000 exactly: 999 cut") << 1000.0 << 1.0 << -1 << 999;
        QTest::newRow("a thousand fit") << 6.0 << 0.005 << -1 << -1;
        QTest::newRow("no piece length") << 6.0 << 0.0 << -1 << -1;
    }
    void piecesFit()
    {
        QFETCH(double, whole);
        QFETCH(double, piece);
        QFETCH(int, fit);
        QFETCH(int, cut);
        QCOMPARE(AutoStockUtil::piecesFit(whole, piece), fit);
        QCOMPARE(AutoStockUtil::piecesCut(whole, piece), cut);
        QCOMPARE(AutoStockUtil::piecesFit(whole, piece, AutoStockUtil::Room::SawCut), cut);
        // holds has to draw the same line as piecesCut: for 6.0 and 1.0 it accepts five pieces and
        // refuses six. Results of 0 and -1 name no such pair of neighbours and are left out.
        if (cut > 0) {
            QVERIFY(AutoStockUtil::holds(whole, piece, cut));
            QVERIFY(!AutoStockUtil::holds(whole, piece, cut + 1));
        }
    }

    // Reading a plan back gives each leftover exactly the pieces the planner put on it.
    void assignmentReplaysThePlan_data()
    {
        QTest::addColumn<double>("piece");
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<double>>("stock");
        QTest::addColumn<QList<double>>("lengths");
        QTest::addColumn<QList<int>>("pieces");
        QTest::addColumn<int>("forBars");

        QTest::newRow("one piece on an exact leftover")
            << 1.5 << 2 << QList<double> { 3.0 } << QList<double> { 3.0 } << QList<int> { 1 } << 1;
        QTest::newRow("three on one leftover")
            << 1.2 << 3 << QList<double> { 2.0, 3.7 } << QList<double> { 3.7 } << QList<int> { 3 } << 0;
        QTest::newRow("one each") << 1.5 << 3 << QList<double> { 1.8, 2.5, 2.5 } << QList<double> { 1.8, 2.5, 2.5 }
                                  << QList<int> { 1, 1, 1 } << 0;
        // 4.2 gives four of the seven pieces, 2.5 gives two and 1.5 the last one. The result
        // follows these rounds, although the plan text it is read from names 1.5 first.
        QTest::newRow("big rounds first") << 1.0 << 7 << QList<double> { 1.5, 4.2, 2.5 }
                                          << QList<double> { 4.2, 2.5, 1.5 } << QList<int> { 4, 2, 1 } << 0;
    }
    void assignmentReplaysThePlan()
    {
        QFETCH(double, piece);
        QFETCH(int, count);
        QFETCH(QList<double>, stock);
        QFETCH(QList<double>, lengths);
        QFETCH(QList<int>, pieces);
        QFETCH(int, forBars);

        // The planner gets its leftovers in ascending order, as in the planner rows above; the row
        // before this slot is written unsorted.
        std::sort(stock.begin(), stock.end());
        int left = count;
        QString text;
        AutoStockUtil::leftoverPlan(stock, piece, left, text);
        QList<double> planned;
        QList<int> numbers;
        QVERIFY(AutoStockUtil::parseLeftoverPart(text, planned, numbers));
        int remaining = -1;
        // The assignment starts from the full count, not from left, because it goes through the
        // rounds again with just the leftovers the text names. It has to end with the same number
        // of open pieces as the planner did.
        const QList<AutoStockUtil::Assignment> got
            = AutoStockUtil::leftoverAssignment(planned, numbers, piece, count, &remaining);
        QCOMPARE(got.size(), lengths.size());
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got.at(i).length, lengths.at(i));
            QCOMPARE(got.at(i).pieces, pieces.at(i));
        }
        QCOMPARE(remaining, forBars);
        QCOMPARE(remaining, left);
    }

    void assignmentFollowsFewerPieces()
    {
        // The row lost a piece since the plan was made: the leftover gives two, and the second named
        // leftover none.
        int remaining = -1;
        // 3.7 could hold three pieces of 1.2 and so takes both, 2.4 in total. A leftover that
        // gives nothing gets no entry, hence the single result for two named lengths.
        const auto got = AutoStockUtil::leftoverAssignment({ 2.0, 3.7 }, { 1, 1 }, 1.2, 2, &remaining);
        QCOMPARE(got.size(), 1);
        QCOMPARE(got.first().length, 3.7);
        QCOMPARE(got.first().pieces, 2);
        QCOMPARE(remaining, 0);
    }

    void remainders_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("stock");
        QTest::addColumn<int>("stockCount");
        QTest::addColumn<QList<double>>("rests");
        QTest::addColumn<int>("unplaced");

        // The first number is the length of all pieces together, so one piece is 3.6 / 3 = 1.2 and
        // the bar keeps 6.0 - 3.6 = 2.4.
        QTest::newRow("three pieces on one bar") << 3.6 << 3 << 6.0 << 1 << QList<double> { 2.4 } << 0;
        QTest::newRow("five on each bar") << 10.0 << 10 << 6.0 << 2 << QList<double> { 1.0, 1.0 } << 0;
        // Five pieces go on the first bar, as six would use it up, and the other two go on the
        // second, which leaves 1.0 and 4.0.
        QTest::newRow("second bar partly used") << 7.0 << 7 << 6.0 << 2 << QList<double> { 1.0, 4.0 } << 0;
        // A bar without a piece has no entry, so the result can be shorter than the number of
        // bars.
        QTest::newRow("bar without pieces left") << 2.0 << 2 << 6.0 << 3 << QList<double> { 4.0 } << 0;
        // A piece is 14.0 / 2 = 7.0 long and no bar of 6.0 holds it: no rests, and both pieces
        // stay unplaced.
        QTest::newRow("pieces longer than the bar") << 14.0 << 2 << 6.0 << 1 << QList<double> {} << 2;
    }
    void remainders()
    {
        QFETCH(double, total);
        QFETCH(int, count);
        QFETCH(double, stock);
        QFETCH(int, stockCount);
        QFETCH(QList<double>, rests);
        QFETCH(int, unplaced);
        // count goes in as the number of pieces and comes back as the number that found no bar,
        // which is why it is compared once more at the end.
        const QList<double> got = AutoStockUtil::remainders(total, count, stock, stockCount);
        QCOMPARE(got.size(), rests.size());
        for (int i = 0; i < got.size(); ++i)
            QVERIFY2(qAbs(got.at(i) - rests.at(i)) < 1e-9, qPrintable(QString::number(got.at(i))));
        QCOMPARE(count, unplaced);
    }

    void lengthsWrittenShort_data()
    {
        QTest::addColumn<double>("length");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 6.0 << "6";
        QTest::newRow("decimals") << 5.85 << "5.85";
        QTest::newRow("float noise") << 6.0 - 3.6 << "2.4";
        // Six significant digits are kept, not six decimals, and the last one is rounded.
        QTest::newRow("six digits") << 1.23456789 << "1.23457";
        // The usual short number format would switch to 5e-05 here; a length has to be written out
        // without an exponent.
        QTest::newRow("tiny") << 0.00005 << "0.00005";
    }
    void lengthsWrittenShort()
    {
        QFETCH(double, length);
        QFETCH(QString, text);
        QCOMPARE(AutoStockUtil::formatLength(length), text);
    }
};

// Supplies main and the application object. The moc file is included below because a class with
// Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestCuttingPlan)
#include "tst_cuttingplan.moc"
