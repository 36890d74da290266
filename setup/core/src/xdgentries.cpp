/*
 * Builds the text of freedesktop.org desktop entries and of a MIME package, and splits argument
 * strings into words. Nothing is written to disk here; each function returns a string or a list. A
 * command passes through two layers of escaping in a fixed order: ExecLine quotes it as a command
 * line, then DesktopValue escapes the result as a value in the file. A reader undoes them in
 * reverse, so swapping or dropping one changes the command.
 */
#include "voltaria/setup/xdgentries.h"

namespace voltaria::setup {
namespace {

bool NeedsQuoting(std::string_view arg) {
    if (arg.empty()) {
        return true;
    }
    for (char c : arg) {
        switch (c) {
        case ' ':
        case '\t':
        case '\n':
        case '"':
        case '\'':
        case '\\':
        case '>':
        case '<':
        case '~':
        case '|':
        case '&':
        case ';':
        case '$':
        case '*':
        case '?':
        case '#':
        case '(':
        case ')':
        case '`':
        case '=':
            return true;
        default:
            break;
        }
    }
    return false;
}

} // namespace

std::string ExecLine(const std::vector<std::string>& arguments) {
    std::string line;
    for (const std::string& arg : arguments) {
        // Only the first argument finds the line empty, because even an empty argument adds a pair
        // of quotes.
        if (!line.empty()) {
            line += ' ';
        }
        std::string word;
        for (char c : arg) {
            // A single % would start a field code such as %f, so a literal one is doubled: 50%
            // becomes 50%%.
            if (c == '%') {
                word += "%%";
            } else if (c == '"' || c == '`' || c == '$' || c == '\\') {
                word += '\\';
                word += c;
            } else {
                word += c;
            }
        }
        // The test looks at the raw argument. Each character that gets a backslash above is also
        // in the NeedsQuoting list, so such a backslash always ends up inside quotes.
        line += NeedsQuoting(arg) ? "\"" + word + "\"" : word;
    }
    return line;
}

std::vector<std::string> SplitArguments(std::string_view text) {
    std::vector<std::string> args;
    std::string current;
    bool inWord = false;
    bool quoted = false;
    // Quotes group and are dropped, and a backslash is an ordinary character, so this does not
    // undo ExecLine. The text a "b c" "" gives three words: a, b c and an empty one, which inWord
    // preserves. An unclosed quote runs to the end of the text.
    for (char c : text) {
        if (c == '"') {
            quoted = !quoted;
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) {
                args.push_back(current);
                current.clear();
                inWord = false;
            }
        } else {
            current += c;
            inWord = true;
        }
    }
    if (inWord) {
        args.push_back(current);
    }
    return args;
}

std::string DesktopValue(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        // A raw line break would end the value and let the rest be read as another line of the
        // entry.
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case ' ':
            // Readers ignore blanks after the equals sign, so only a space in first place needs
            // the escape.
            out += i == 0 ? "\\s" : " ";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string DesktopEntryText(const ShortcutEntry& entry) {
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Name=" + DesktopValue(entry.name) + "\n";
    if (!entry.comment.empty()) {
        text += "Comment=" + DesktopValue(entry.comment) + "\n";
    }
    text += "Icon=" + std::string(kIconName) + "\n";
    std::vector<std::string> command;
    if (entry.application) {
        command = {entry.target.string()};
        command.insert(command.end(), entry.arguments.begin(), entry.arguments.end());
    } else {
        // A document is handed to an opener, xdg-open if none is given; the entry's arguments are
        // not used in this case.
        command = {entry.opener.empty() ? std::string("xdg-open") : entry.opener.string(),
                   entry.target.string()};
    }
    // For example, the argument a$b leaves ExecLine as "a\$b" and stands in the file as "a\\$b".
    text += "Exec=" + DesktopValue(ExecLine(command)) + "\n";
    text += "Path=" + DesktopValue(entry.workingDir.string()) + "\n";
    text += "Terminal=false\n";
    // The category of the package's own entry.
    text += "Categories=Education;Science;Electricity;\n";
    return text;
}

std::string HandlerEntryText(const std::filesystem::path& program,
                             const std::filesystem::path& workingDir) {
    std::string text = "[Desktop Entry]\n"
                       "Type=Application\n"
                       "Name=Voltaria\n"
                       "GenericName=Simulatore di circuiti\n"
                       "Comment=Simulatore di circuiti in corrente continua\n";
    text += "Icon=" + std::string(kIconName) + "\n";
    // The %f is added after ExecLine, which would double its percent sign. The desktop puts the
    // path of the opened file in its place.
    text += "Exec=" + DesktopValue(ExecLine({program.string()})) + " %f\n";
    text += "Path=" + DesktopValue(workingDir.string()) + "\n";
    text += "MimeType=" + std::string(kLessonMimeType) + ";\n";
    text += "Terminal=false\n"
            "NoDisplay=true\n"
            "Categories=Education;Science;Electricity;\n";
    return text;
}

std::string MimePackageText() {
    std::string text =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    // The same constant stands in the MimeType line of HandlerEntryText; that match ties the file
    // type to the program. The constants go into the XML unescaped, so they must not contain
    // markup characters.
    text += "  <mime-type type=\"" + std::string(kLessonMimeType) + "\">\n";
    text += "    <comment>Voltaria lesson</comment>\n"
            "    <comment xml:lang=\"it\">Lezione di Voltaria</comment>\n";
    text += "    <icon name=\"" + std::string(kLessonIconName) + "\"/>\n";
    text += "    <generic-icon name=\"x-office-document\"/>\n";
    text += "    <glob pattern=\"" + std::string(kLessonGlob) + "\"/>\n";
    text += "  </mime-type>\n</mime-info>\n";
    return text;
}

} // namespace voltaria::setup
