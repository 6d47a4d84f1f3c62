/*
 * Prints a cheque on a dot-matrix printer in the layout chosen by a bank code. ImprimeCheque
 * refuses codes without a layout, opens a TImpressaoMatricial on the port with cheque.txt in the
 * desktop folder, and sets its Configuracao, including the paper advance. It then calls Iniciar,
 * EscreveCheque and Finalizar in that order. EscreveCheque hands two pairs of codes to
 * folhaSimples with different widths, has its own line sequence for 70 and 341, and ends every
 * leaf with fimFolha.
 */
#include "finance/cash/ImpressaoCheque.h"

#include "core/Extenso.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "core/TImpressaoMatricial.h"
#include "core/TMesUtil.h"

#include <QByteArray>
#include <QDir>

namespace {

const QByteArray kSO("\x0e");
const QByteArray kDC4("\x14");
const QByteArray kEsc1("\x1b\x31");
const QByteArray kEsc0("\x1b\x30");

// The paper advance (ESC J n) each layout's leaf needs: 1 or 2.
int avancoLayout(int banco)
{
    // The cases here must match EscreveCheque's. A code that returns 0 is read as having no layout
    // by LayoutChequeConfigurado and ImprimeCheque.
    switch (banco) {
    case 1:
    case 3:
    case 341:
        return 1;
    case 70:
    case 237:
    case 399:
        return 2;
    default:
        return 0;
    }
}

QString valorCheque(const kv::Decimal &v, int largura)
{
    return Alinha(v.format(u"#,#00.00"), largura, QStringLiteral("d"), false);
}

QString nominal(const kv::TextoCheque &t, int largura)
{
    return Alinha(t.nominal, largura, QStringLiteral("e"), false);
}

// Place and date on one line: municipality, day, month, year.
QString localData(const kv::TextoCheque &t, int c, int d, int m, int y)
{
    return Alinha(t.municipio, c, QStringLiteral("d"), true)
           + Alinha(QString::number(t.data.day()), d, QStringLiteral("c"), true)
           + Alinha(RemoveAcentos(TMesUtil::NomeMes(t.data.month())).toUpper(), m, QStringLiteral("c"), true)
           + Alinha(t.data.toString(QStringLiteral("yyyy")), y, QStringLiteral("d"), true);
}

void brancas(TImpressaoMatricial &s, int n)
{
    // Each blank line is printed as a line holding one space.
    for (int i = 0; i < n; ++i)
        s.ImprimeLinha(QStringLiteral(" "));
}

// The widths of a leaf that takes each line once.
struct FolhaSimples {
    int valor;       // amount field
    int recuo;       // blanks before the words
    QString margem;  // before the payee
    int data[4];     // place, day, month, year
    int brancas;     // blank lines before the form feed
};

void folhaSimples(TImpressaoMatricial &s, const kv::TextoCheque &t, const FolhaSimples &f)
{
    // The words come in two lines of 100 characters, with f.recuo blanks included in that width.
    const QStringList w = kv::LinhasExtensoCheque(t.valor, f.recuo, 100);
    // Only the amount line sits between kSO and kDC4.
    s.Escreve(kSO);
    s.ImprimeLinha(valorCheque(t.valor, f.valor));
    s.Escreve(kDC4);
    brancas(s, 1);
    s.ImprimeLinha(w[0]);
    brancas(s, 1);
    s.ImprimeLinha(w[1]);
    brancas(s, 1);
    s.ImprimeLinha(f.margem + nominal(t, 110));
    brancas(s, 1);
    s.ImprimeLinha(localData(t, f.data[0], f.data[1], f.data[2], f.data[3]));
    // f.brancas blank lines come before the form feed that fimFolha sends.
    brancas(s, f.brancas);
}

void fimFolha(TImpressaoMatricial &s)
{
    // The form feed is followed by one empty line.
    s.Escreve(QByteArray("\x0c"));
    s.ImprimeLinha(QString());
}

} // namespace

namespace kv {

bool LayoutChequeConfigurado(int banco)
{
    return avancoLayout(banco) > 0;
}

QStringList LinhasExtensoCheque(const Decimal &valor, int recuo, int largura)
{
    const QString texto =
        QString(recuo, QLatin1Char(' ')) + RemoveAcentos(ValorPorExtenso(true, valor)).toUpper();
    QStringList linhas;
    // There are always exactly two lines, and text beyond 2 × largura is dropped. Example: largura
    // 10 and text "ABCDEFG" give "ABCDEFG-x-", and the second line, being empty from mid, becomes
    // "-x-x-x-x-x".
    for (int l = 0; l < 2; ++l) {
        QString linha = texto.mid(l * largura, largura);
        for (int livre = 0; linha.size() < largura; ++livre)
            linha += livre % 2 == 0 ? QLatin1Char('-') : QLatin1Char('x');
        linhas << linha;
    }
    return linhas;
}

bool EscreveCheque(TImpressaoMatricial &s, int banco, const TextoCheque &t)
{
    // Codes 1 and 3 share one set of widths, and 237 and 399 share another.
    switch (banco) {
    case 1:
    case 3:
        // Fields in order: amount width 53, word indent 12, a three-blank margin before the payee,
        // date widths 67/7/21/12, and 8 trailing blank lines.
        folhaSimples(s, t, {53, 12, QStringLiteral("   "), {67, 7, 21, 12}, 8});
        break;
    case 237:
    case 399:
        folhaSimples(s, t, {52, 10, QString(), {65, 9, 22, 8}, 6});
        break;
    case 70: {
        // This leaf takes every line of words and the payee twice.
        const QStringList w = LinhasExtensoCheque(t.valor, 5, 62);
        // Unlike folhaSimples, this leaf puts a blank line before the amount.
        s.Escreve(kSO);
        brancas(s, 1);
        s.ImprimeLinha(valorCheque(t.valor, 76));
        s.Escreve(kDC4);
        brancas(s, 1);
        // Each word line is printed twice, first shifted right by 10 blanks.
        for (const QString &linha : w) {
            s.ImprimeLinha(QString(10, QLatin1Char(' ')) + linha);
            s.ImprimeLinha(linha);
            brancas(s, 1);
        }
        brancas(s, 1);
        s.ImprimeLinha(QString(10, QLatin1Char(' ')) + nominal(t, 62));
        s.ImprimeLinha(nominal(t, 72));
        brancas(s, 1);
        s.ImprimeLinha(localData(t, 48, 5, 16, 8));
        brancas(s, 6);
        break;
    }
    case 341: {
        // The spacing codes of this leaf go into the file too.
        const QStringList w = LinhasExtensoCheque(t.valor, 12, 92);
        // kEsc1 covers the amount and the words, and kEsc0 is restored before the payee, matching
        // the kEsc0 that ends Configuracao.
        s.Escreve(kEsc1);
        s.Escreve(kSO);
        s.ImprimeLinha(valorCheque(t.valor, 52));
        s.Escreve(kDC4 + kEsc0);
        brancas(s, 1);
        s.Escreve(kEsc1);
        s.ImprimeLinha(w[0]);
        brancas(s, 1);
        s.ImprimeLinha(w[1]);
        brancas(s, 2);
        s.Escreve(kEsc0);
        s.ImprimeLinha(nominal(t, 110));
        brancas(s, 1);
        s.ImprimeLinha(localData(t, 69, 5, 21, 9));
        brancas(s, 7);
        break;
    }
    default:
        // An unknown code returns before fimFolha, so not even a form feed is written.
        return false;
    }
    fimFolha(s);
    return true;
}

bool ImprimeCheque(const QString &porta, int banco, const TextoCheque &texto)
{
    // The check comes before the output is built, so no file or port is opened for an unknown
    // code.
    const int avanco = avancoLayout(banco);
    if (avanco == 0)
        return false;
    TImpressaoMatricial saida(porta, QDir(PastaDesktop()).filePath(QStringLiteral("cheque.txt")));
    // The advance byte comes from avancoLayout. The middle code is built with an explicit length
    // of 3 because its trailing NUL would otherwise end the C string.
    saida.Configuracao = {QByteArray("\x1bJ") + char(avanco), QByteArray("\x1bx\x00", 3), QByteArray("\x1bP"),
                          QByteArray("\x1b\x0f"), kEsc0};
    saida.Iniciar();
    // The result can be ignored because a nonzero advance guarantees a layout.
    EscreveCheque(saida, banco, texto);
    saida.Finalizar();
    return true;
}

} // namespace kv
