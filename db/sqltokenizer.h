#pragma once

#include <QByteArrayView>
#include <QStringView>

// One piece of a statement text as the database server reads it.
struct SqlToken {
    enum Kind {
        // Blanks between tokens.
        Space,
        // A key word or an unquoted name (letters, digits, _ and $).
        Word,
        // A `name` in backquotes, doubled backquotes inside.
        QuotedName,
        // A text in single or double quotes, with backslash escapes and doubled quotes.
        String,
        // Digits, a decimal, an exponent, 0x… or 0b…, ending where the server ends it; digits that run on into
        // letters are a Word.
        Number,
        // @name and @@name (the marks included).
        UserVariable,
        SystemVariable,
        // Any other single character: operators, parentheses, commas, the ; between statements, ?.
        Symbol,
        // # and -- to the end of the line, /* … */, and the executable comments the server skips.
        Comment,
        // /*!NNNNN or /*M!NNNNNN whose body the server runs as statement text, and the */ that closes it.
        ExecutableStart,
        ExecutableEnd,
        // A line of the command-line client (DELIMITER at the start of a statement) or one of its backslash
        // commands outside texts: the client acts on it, the server never sees it as written.
        ClientCommand,
        // A text, name or comment the input ends inside.
        Unterminated,
    };
    Kind kind = Space;
    qsizetype position = 0;
    qsizetype length = 0;

    bool isSymbol(char c, QStringView text) const { return kind == Symbol && text.at(position) == QLatin1Char(c); }
    bool isSymbol(char c, QByteArrayView text) const { return kind == Symbol && text.at(position) == c; }
};

// Cuts statement text into tokens exactly where the MariaDB server cuts it, under the SQL mode the program
// pins (backslash escapes on, double quotes around texts). Whether the body of an executable comment is
// statement text depends on the server that reads it: the tokenizer is told that server's version.
class SqlTokenizer {
public:
    // The version the server of Debian 12 reports (10.11.x): comments for a later server stay comments.
    static constexpr int DefaultServerVersion = 101100;

    explicit SqlTokenizer(int serverVersion = DefaultServerVersion);

    // The version number of a server's VERSION() text ("10.11.6-MariaDB-0+deb12u1" is 101106); 0 when the
    // text has none.
    static int versionNumber(QStringView text);

    // Reads the token at position at of text into token. With more set, text may go on beyond what is given
    // (a file read in parts): false then when the token might not end within text, so that the caller reads
    // more and asks again from the same position. Without more, always true.
    bool next(QStringView text, qsizetype at, SqlToken* token, bool more = false);
    bool next(QByteArrayView text, qsizetype at, SqlToken* token, bool more = false);

    // Whether the reading is inside the body of an executable comment the server runs.
    bool inExecutable() const { return m_inExecutable; }

private:
    template <typename View> bool read(View text, qsizetype at, SqlToken* token, bool more);

    int m_version;
    bool m_inExecutable = false;
    // Whether no token but blanks and comments came since the last ; (where a client command may stand).
    bool m_statementStart = true;
    // Whether the last token was a name without quotes, and whether a dot right after one came last: the
    // server then reads the next token as a name, digits and all.
    bool m_lastWasWord = false;
    bool m_nameAfterDot = false;
};
