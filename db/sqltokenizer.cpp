#include "sqltokenizer.h"

namespace {

int codeAt(QStringView text, qsizetype i)
{
    return i < text.size() ? int(text.at(i).unicode()) : -1;
}

int codeAt(QByteArrayView text, qsizetype i)
{
    return i < text.size() ? int(uchar(text.at(i))) : -1;
}

// The server's blanks and control characters (its character classes for ASCII).
bool isSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isControl(int c)
{
    return (c >= 0 && c < 0x20) || c == 0x7f;
}

bool isDigit(int c)
{
    return c >= '0' && c <= '9';
}

bool isWordStart(int c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '$' || c >= 0x80;
}

bool isWordChar(int c)
{
    return isWordStart(c) || isDigit(c);
}

bool isHexDigit(int c)
{
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool isBinaryDigit(int c)
{
    return c == '0' || c == '1';
}

// What starts with a digit, or a dot and a digit, as the server reads it: a number ends after its digits, one
// dot with its decimals, and an exponent only with digits after it (1.5SELECT is 1.5 and SELECT); 0x and 0b
// take their digits only when no letter follows; digits that run on into letters make a name (123abc, 0x1G,
// 1e). ranOut: the reading looked past the end of the text.
struct NumberRead {
    bool name = false;
    qsizetype end = 0;
    bool ranOut = false;
};

template <typename View> NumberRead readNumber(View text, qsizetype at)
{
    NumberRead out;
    const auto ch = [&](qsizetype i) {
        if (i >= text.size())
            out.ranOut = true;
        return codeAt(text, i);
    };
    const auto skip = [&](qsizetype i, bool (*test)(int)) {
        while (test(ch(i)))
            ++i;
        return i;
    };
    // Digits with a sign after an e; -1 when no digit follows.
    const auto exponent = [&](qsizetype i) -> qsizetype {
        if (ch(i) == '+' || ch(i) == '-')
            ++i;
        return isDigit(ch(i)) ? skip(i, isDigit) : -1;
    };
    // The decimals after a dot and their exponent; a dangling exponent is the server's syntax error.
    const auto decimals = [&](qsizetype i) {
        i = skip(i, isDigit);
        if (ch(i) == 'e' || ch(i) == 'E') {
            const qsizetype end = exponent(i + 1);
            if (end >= 0)
                return end;
        }
        return i;
    };
    const auto name = [&] {
        out.name = true;
        out.end = skip(at, isWordChar);
        return out;
    };
    if (ch(at) == '.') {
        out.end = decimals(at + 1);
        return out;
    }
    if (ch(at) == '0' && (ch(at + 1) == 'x' || ch(at + 1) == 'b')) {
        const qsizetype end = skip(at + 2, ch(at + 1) == 'x' ? isHexDigit : isBinaryDigit);
        if (end - at < 3 || isWordChar(ch(end)))
            return name();
        out.end = end;
        return out;
    }
    const qsizetype end = skip(at, isDigit);
    const int after = ch(end);
    if (!isWordChar(after)) {
        out.end = after == '.' && ch(end + 1) != '.' ? decimals(end + 1) : end;
        return out;
    }
    if (after == 'e' || after == 'E') {
        out.end = exponent(end + 1);
        if (out.end >= 0)
            return out;
    }
    return name();
}

template <typename View> bool isWord(View text, qsizetype at, qsizetype length, const char* word)
{
    if (length != qsizetype(qstrlen(word)))
        return false;
    for (qsizetype i = 0; i < length; ++i) {
        int c = codeAt(text, at + i);
        if (c >= 'a' && c <= 'z')
            c -= 'a' - 'A';
        if (c != word[i])
            return false;
    }
    return true;
}

// The end of a /* */ comment whose text starts at from, or -1 when the text ends first. Like the server, a
// comment that the server skips for its version may hold one comment of its own.
template <typename View> qsizetype commentEnd(View text, qsizetype from, int nesting)
{
    qsizetype i = from;
    while (i < text.size()) {
        const int c = codeAt(text, i++);
        if (nesting > 0 && c == '/' && codeAt(text, i) == '*') {
            i = commentEnd(text, i + 1, nesting - 1);
            if (i < 0)
                return -1;
            continue;
        }
        if (c == '*' && codeAt(text, i) == '/')
            return i + 1;
    }
    return -1;
}
}

SqlTokenizer::SqlTokenizer(int serverVersion)
    : m_version(serverVersion)
{
}

int SqlTokenizer::versionNumber(QStringView text)
{
    int parts[3] = { 0, 0, 0 };
    int part = 0;
    bool any = false;
    for (const QChar c : text) {
        if (c.isDigit()) {
            parts[part] = parts[part] * 10 + c.digitValue();
            any = true;
        } else if (c == QLatin1Char('.') && part < 2) {
            ++part;
        } else {
            break;
        }
    }
    return any ? parts[0] * 10000 + parts[1] * 100 + parts[2] : 0;
}

bool SqlTokenizer::next(QStringView text, qsizetype at, SqlToken* token, bool more)
{
    return read(text, at, token, more);
}

bool SqlTokenizer::next(QByteArrayView text, qsizetype at, SqlToken* token, bool more)
{
    return read(text, at, token, more);
}

template <typename View> bool SqlTokenizer::read(View text, qsizetype at, SqlToken* token, bool more)
{
    const qsizetype n = text.size();
    const auto peek = [&](qsizetype offset) { return codeAt(text, at + offset); };
    // Whether the text given may still be too short to tell the token at offset.
    const auto short_ = [&](qsizetype offset) { return more && at + offset >= n; };
    bool executable = m_inExecutable;
    const auto done = [&](SqlToken::Kind kind, qsizetype end) {
        *token = SqlToken { kind, at, end - at };
        m_inExecutable = executable;
        m_nameAfterDot
            = kind == SqlToken::Symbol && codeAt(text, at) == '.' && m_lastWasWord && isWordChar(codeAt(text, at + 1));
        m_lastWasWord = kind == SqlToken::Word;
        if (kind == SqlToken::Symbol && codeAt(text, at) == ';')
            m_statementStart = true;
        else if (kind != SqlToken::Space && kind != SqlToken::Comment)
            m_statementStart = false;
        return true;
    };
    // A run of characters that pass test from offset on; -1 when the text may go on beyond it.
    const auto run = [&](qsizetype from, auto test) -> qsizetype {
        qsizetype i = at + from;
        while (i < n && test(codeAt(text, i)))
            ++i;
        return i >= n && more ? -1 : i;
    };

    const int c = peek(0);
    if (c < 0)
        return !more && done(SqlToken::Space, at);
    if (isSpace(c)) {
        const qsizetype end = run(1, isSpace);
        return done(SqlToken::Space, end < 0 ? n : end);
    }
    if (c == '#' || (c == '-' && peek(1) == '-')) {
        if (c == '-' && short_(2))
            return false;
        // "--" opens a comment only before a blank, a control character or the end.
        if (c == '#' || peek(2) < 0 || isSpace(peek(2)) || isControl(peek(2))) {
            const qsizetype end = run(1, [](int x) { return x != '\n' && x != 0; });
            return end >= 0 && done(SqlToken::Comment, end);
        }
        return done(SqlToken::Symbol, at + 1);
    }
    if (c == '/' && (peek(1) == '*' || short_(1))) {
        if (short_(1))
            return false;
        const bool maria = peek(2) == 'M' && peek(3) == '!';
        if (peek(2) == '!' || maria || short_(3)) {
            if (short_(11))
                return false;
            const qsizetype digitsAt = maria ? 4 : 3;
            int digits = 0;
            while (digits < 6 && isDigit(peek(digitsAt + digits)))
                ++digits;
            if (digits < 5) {
                // Not a version: the body is statement text for any server.
                executable = true;
                return done(SqlToken::ExecutableStart, at + digitsAt);
            }
            long version = 0;
            for (int i = 0; i < digits; ++i)
                version = version * 10 + (peek(digitsAt + i) - '0');
            // The server skips what a later version wrote, and what a MySQL of 5.7 on wrote in the common form.
            if (version <= m_version && (version < 50700 || version > 99999 || maria)) {
                executable = true;
                return done(SqlToken::ExecutableStart, at + digitsAt + digits);
            }
            const qsizetype end = commentEnd(text, at + digitsAt, 1);
            if (end < 0)
                return !more && done(SqlToken::Unterminated, n);
            return done(SqlToken::Comment, end);
        }
        const qsizetype end = commentEnd(text, at + 2, 0);
        if (end < 0)
            return !more && done(SqlToken::Unterminated, n);
        return done(SqlToken::Comment, end);
    }
    if (c == '*' && m_inExecutable && (peek(1) == '/' || short_(1))) {
        if (short_(1))
            return false;
        executable = false;
        return done(SqlToken::ExecutableEnd, at + 2);
    }
    if (c == '\'' || c == '"' || c == '`') {
        qsizetype i = at + 1;
        for (;;) {
            const int d = codeAt(text, i);
            if (d < 0)
                return !more && done(SqlToken::Unterminated, n);
            if (d == '\\' && c != '`') {
                i += 2;
            } else if (d == c) {
                if (i + 1 >= n && more)
                    return false;
                if (codeAt(text, i + 1) != c)
                    return done(c == '`' ? SqlToken::QuotedName : SqlToken::String, i + 1);
                i += 2;
            } else {
                ++i;
            }
        }
    }
    if (c == '@') {
        const bool system = peek(1) == '@';
        if (short_(1))
            return false;
        const qsizetype end = run(system ? 2 : 1, [](int x) { return isWordChar(x) || x == '.'; });
        return end >= 0 && done(system ? SqlToken::SystemVariable : SqlToken::UserVariable, end);
    }
    if (m_nameAfterDot && isWordChar(c)) {
        // After a name and a dot the server reads a name, even one that starts with digits (t.1e5).
        const qsizetype end = run(1, isWordChar);
        return end >= 0 && done(SqlToken::Word, end);
    }
    if (c == '.' && short_(1))
        return false;
    // A dot right after a name joins it to the next one (t.5 is a column of t, not t and .5).
    if (isDigit(c) || (c == '.' && isDigit(peek(1)) && !m_lastWasWord)) {
        const NumberRead number = readNumber(text, at);
        if (number.ranOut && more)
            return false;
        return done(number.name ? SqlToken::Word : SqlToken::Number, number.end);
    }
    if (isWordStart(c)) {
        const qsizetype end = run(1, isWordChar);
        if (end < 0)
            return false;
        if (m_statementStart && isWord(text, at, end - at, "DELIMITER")) {
            // The command-line client takes the rest of the line as its new statement end.
            const qsizetype line = run(0, [](int x) { return x != '\n'; });
            return line >= 0 && done(SqlToken::ClientCommand, line);
        }
        return done(SqlToken::Word, end);
    }
    if (c == '\\') {
        if (short_(1))
            return false;
        return done(SqlToken::ClientCommand, qMin(n, at + 2));
    }
    return done(SqlToken::Symbol, at + 1);
}

template bool SqlTokenizer::read<QStringView>(QStringView, qsizetype, SqlToken*, bool);
template bool SqlTokenizer::read<QByteArrayView>(QByteArrayView, qsizetype, SqlToken*, bool);
