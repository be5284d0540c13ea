/*
 * Gathers, through a per-thread pointer to the recording claim, the stock ids and day codes noted
 * during a try, so that take() can lock them all in a later one.
 */
#include "stockclaim.h"

#include "stockmove.h"

namespace {
// The claim recording on this thread, if any.
thread_local StockClaim* t_recordingClaim = nullptr;

// Repeats and ids below 1 are dropped, so noting 5, 0, 5 grows the claim by one.
void addNew(QList<int>* to, const QList<int>& ids)
{
    for (int id : ids)
        if (id > 0 && !to->contains(id))
            to->append(id);
}
}

StockClaim::~StockClaim()
{
    // Otherwise the thread's pointer would dangle and later notes would write through it.
    stopRecording();
}

void StockClaim::startRecording()
{
    m_sizeAtStart = size();
    t_recordingClaim = this;
}

void StockClaim::stopRecording()
{
    // A claim that started recording later stays registered.
    if (t_recordingClaim == this)
        t_recordingClaim = nullptr;
}

bool StockClaim::take() const
{
    if (isEmpty())
        return true;
    if (!StockMove::lockStock(m_items, m_pieces))
        return false;
    for (const auto& [kind, date] : m_codes)
        if (!StockCode::hold(kind, date))
            return false;
    return true;
}

void StockClaim::noteStock(const QList<int>& items, const QList<int>& pieces)
{
    if (!t_recordingClaim)
        return;
    addNew(&t_recordingClaim->m_items, items);
    addNew(&t_recordingClaim->m_pieces, pieces);
}

void StockClaim::noteCode(StockCode::Kind kind, const QDate& date)
{
    if (t_recordingClaim && !t_recordingClaim->m_codes.contains(qMakePair(kind, date)))
        t_recordingClaim->m_codes.append({ kind, date });
}
