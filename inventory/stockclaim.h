#pragma once

#include "stockcode.h"

#include <QDate>
#include <QList>
#include <QPair>

// What a save asks of the stock while it holds rows that others need (an order's row, which every payment and
// every save of the order takes): the items and leftover pieces the stock roads lock, and the days' codes they
// take. While a claim records, every stock road of the thread notes here what it locks; a try that gave up because
// another workstation held some of it is followed by one that takes the whole claim first, before the order,
// waiting there while it holds nothing anyone else needs.
class StockClaim {
public:
    StockClaim() = default;
    ~StockClaim();
    StockClaim(const StockClaim&) = delete;
    StockClaim& operator=(const StockClaim&) = delete;

    // Notes, on this thread, what the stock roads lock until stopRecording().
    void startRecording();
    void stopRecording();
    // Whether the claim grew since the last startRecording(): a try that met a lock and noted nothing new met it
    // elsewhere than the stock.
    bool grew() const { return size() > m_sizeAtStart; }
    bool isEmpty() const { return size() == 0; }
    // Whether the stock roads ask for what they lock without waiting (until waitFromNowOn()).
    bool asksWithoutWaiting() const { return !m_wait; }
    void waitFromNowOn() { m_wait = true; }

    // Locks what the claim holds, in the order of every stock road: the items, then the pieces, each by id, then
    // the days' codes' counters (without counting on). False when a statement fails or a lock is given up.
    bool take() const;

    // Told by the stock roads before they lock.
    static void noteStock(const QList<int>& items, const QList<int>& pieces);
    static void noteCode(StockCode::Kind kind, const QDate& date);

private:
    qsizetype size() const { return m_items.size() + m_pieces.size() + m_codes.size(); }

    QList<int> m_items;
    QList<int> m_pieces;
    QList<QPair<StockCode::Kind, QDate>> m_codes;
    qsizetype m_sizeAtStart = 0;
    bool m_wait = false;
};
