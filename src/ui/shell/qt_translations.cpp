/*
 * Switches the texts Qt draws itself to the program's language. One static slot owns the installed
 * translator: apply_qt_language first takes the old one out, then puts in either the built-in
 * Serbian table or a file loaded from Qt's translations folder. QCoreApplication holds only a
 * pointer, so the translator has to stay in the slot while installed.
 */
#include "ui/shell/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>
#include <memory>

namespace {

// The standard buttons in Serbian (Latin), as Qt names them in QPlatformTheme.
class SerbianButtons final : public QTranslator {
public:
    // No file is loaded into this translator, so the base class would call it empty, and
    // installTranslator sends no language change for an empty one.
    bool isEmpty() const override { return false; }

    QString translate(const char* context, const char* source, const char* /*disambiguation*/, int /*n*/) const override
    {
        if (qstrcmp(context, "QPlatformTheme") != 0 && qstrcmp(context, "QDialogButtonBox") != 0
            && qstrcmp(context, "QMessageBox") != 0) {
            // A null string means no translation, and Qt goes on to other translators or the
            // source text.
            return QString();
        }
        static const struct {
            const char* source;
            const char* text;
        } texts[] = {
            {"&Yes", "&Da"},
            {"&No", "&Ne"},
            {"Yes", "Da"},
            {"No", "Ne"},
            {"OK", "U redu"},
            {"&OK", "&U redu"},
            {"Cancel", "Otkaži"},
            {"&Cancel", "&Otkaži"},
            {"Save", "Sačuvaj"},
            {"&Save", "&Sačuvaj"},
            {"Close", "Zatvori"},
            {"&Close", "&Zatvori"},
            {"Apply", "Primeni"},
            {"Open", "Otvori"},
            {"&Open", "&Otvori"},
            {"Yes to &All", "Da za &sve"},
            {"No to A&ll", "Ne za s&ve"},
            {"Discard", "Odbaci"},
            {"Help", "Pomoć"},
            {"Show Details...", "Prikaži detalje..."},
            {"Hide Details...", "Sakrij detalje..."},
        };
        for (const auto& t : texts) {
            // The whole source must match, ampersand included, which is why "&Yes" and "Yes" have
            // separate rows.
            if (qstrcmp(source, t.source) == 0) {
                return QString::fromUtf8(t.text);
            }
        }
        return QString();
    }
};

std::unique_ptr<QTranslator>& installed()
{
    static std::unique_ptr<QTranslator> translator;
    return translator;
}

}  // namespace

bool apply_qt_language(const QString& language_code)
{
    std::unique_ptr<QTranslator>& current = installed();
    if (current) {
        QCoreApplication::removeTranslator(current.get());
        current.reset();
    }
    if (language_code == QLatin1String("sr")) {
        current = std::make_unique<SerbianButtons>();
        QCoreApplication::installTranslator(current.get());
        return false;
    }
    // Qt names its Chinese file by country: "zh" loads qtbase_zh_CN, while "de" loads qtbase_de.
    const QString qt_code = language_code == QLatin1String("zh") ? QStringLiteral("zh_CN") : language_code;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_") + qt_code,
                          QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        // The previous translator is already gone here, so Qt's texts fall back to their source
        // wording.
        return false;
    }
    current = std::move(translator);
    QCoreApplication::installTranslator(current.get());
    return true;
}
