/*
 * Checks the keystroke filters. Each takes a QChar by reference and either rewrites it, leaves it
 * alone, or sets it to the null character to refuse the key. A table drives the single-key filters
 * through one lambda each. FiltraValor is checked separately because its answer also depends on
 * the text already typed and on two options.
 */
#include "core/FiltrosTecla.h"

#include "tests/support/QtPrinters.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

struct Caso {
    const char *filtro;
    // Wraps the filter so that every one, whatever its extra arguments, has the same signature in
    // the table.
    std::function<void(QChar &)> aplica;
    char16_t tecla;
    char16_t esperada;  // 0: refused
};

// Copies the key, lets the filter change the copy in place, and returns it, so the table entry is
// left untouched.
QChar filtrada(const Caso &c)
{
    QChar k(c.tecla);
    c.aplica(k);
    return k;
}

} // namespace

TEST(FiltrosTecla, EachFilterLetsThroughOnlyItsKeys)
{
    const auto tira = [](QChar &k) { TiraAcento(k); };
    const auto numero = [](QChar &k) { SoNumero(k); };
    const auto letras = [](QChar &k) { SoLetras(k); };
    const auto simNao = [](QChar &k) { SoSimNao(k, false); };
    const auto simNaoMaiusc = [](QChar &k) { SoSimNao(k, true); };
    const auto maiuscula = [](QChar &k) { TeclaMaiuscula(k); };
    const auto lista = [](QChar &k) { SoListaNumeros(k); };
    // TiraAcento uppercases letters and strips the accents used in Portuguese. It passes §, ª, º,
    // space, "}" and control codes 3, 8, 9, 10, 13, 22 and 26, and refuses ñ, Ä, €, the bare
    // accent keys and codes 24, 27 and 127. SoNumero takes the comma but not the point.
    // TeclaMaiuscula passes "/" but refuses ",".
    const Caso casos[] = {
        {"TiraAcento", tira, u'ç', u'C'},   {"TiraAcento", tira, u'é', u'E'},   {"TiraAcento", tira, u'Õ', u'O'},
        {"TiraAcento", tira, u'ü', u'U'},   {"TiraAcento", tira, u'a', u'A'},   {"TiraAcento", tira, u'§', u'§'},
        {"TiraAcento", tira, u'ª', u'ª'},   {"TiraAcento", tira, u'º', u'º'},   {"TiraAcento", tira, u' ', u' '},
        {"TiraAcento", tira, u'ñ', 0},      {"TiraAcento", tira, u'Ä', 0},      {"TiraAcento", tira, u'\'', 0},
        {"TiraAcento", tira, u'^', 0},      {"TiraAcento", tira, u'`', 0},      {"TiraAcento", tira, u'~', 0},
        {"TiraAcento", tira, 127, 0},       {"TiraAcento", tira, 27, 0},        {"TiraAcento", tira, u'€', 0},
        {"TiraAcento", tira, 3, 3},         {"TiraAcento", tira, 8, 8},         {"TiraAcento", tira, 9, 9},
        {"TiraAcento", tira, 10, 10},       {"TiraAcento", tira, 13, 13},       {"TiraAcento", tira, 22, 22},
        {"TiraAcento", tira, 26, 26},       {"TiraAcento", tira, 24, 0},        {"TiraAcento", tira, u'}', u'}'},
        {"SoNumero", numero, u'7', u'7'},   {"SoNumero", numero, u',', u','},   {"SoNumero", numero, u'.', 0},
        {"SoNumero", numero, u'a', 0},      {"SoNumero", numero, 8, 8},         {"SoNumero", numero, 9, 0},
        {"SoLetras", letras, u'a', u'a'},   {"SoLetras", letras, u'Z', u'Z'},   {"SoLetras", letras, u'1', 0},
        {"SoLetras", letras, u'ç', 0},      {"SoSimNao", simNao, u's', u's'},   {"SoSimNao", simNao, u'x', 0},
        {"SoSimNao+", simNaoMaiusc, u'n', u'N'}, {"TeclaMaiuscula", maiuscula, u'a', u'A'},
        {"TeclaMaiuscula", maiuscula, u'/', u'/'}, {"TeclaMaiuscula", maiuscula, u',', 0},
        {"SoListaNumeros", lista, u';', u';'}, {"SoListaNumeros", lista, u'?', u'?'},
        {"SoListaNumeros", lista, u'-', u'-'}, {"SoListaNumeros", lista, 22, 22}, {"SoListaNumeros", lista, u'a', 0},
    };
    for (const Caso &c : casos)
        EXPECT_EQ(filtrada(c), QChar(c.esperada)) << c.filtro << " " << QString(QChar(c.tecla)).toStdString();
}

// A point becomes the decimal comma. Either one is refused once the text holds a comma, unless
// several commas are allowed. A minus on empty text passes only when negatives are allowed.
TEST(FiltrosTecla, FiltraValorTurnsPointsIntoTheDecimalCommaOnce)
{
    const struct {
        char16_t tecla;
        const char *texto;
        bool negativo, variasVirgulas;
        char16_t esperada;
    } casos[] = {
        {u'-', "", false, false, 0},       {u'-', "", true, false, u'-'},     {u'.', "12", false, false, u','},
        {u',', "12", false, false, u','},  {u',', "12,5", false, false, 0},   {u'.', "12,5", false, false, 0},
        {u',', "1,2", false, true, u','},  {u'9', "12,5", false, false, u'9'}, {u'a', "", true, true, 0},
        {8, "12,5", false, false, 8},
    };
    for (const auto &c : casos) {
        QChar k(c.tecla);
        // Control code 8 passes even after the comma.
        FiltraValor(k, QString::fromUtf8(c.texto), c.negativo, c.variasVirgulas);
        EXPECT_EQ(k, QChar(c.esperada)) << c.texto << " + " << QString(QChar(c.tecla)).toStdString();
    }
}
