#pragma once
// Small pieces the text prints share: zero-padded codes, amounts in the
// pt_BR mask, the double-width bytes and the printer set-up sequences.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace kv {

class Decimal;
class SaidaImpressao;

// The number with zeros on the left up to the width ("0000" masks).
QString Zeros(qint64 n, int largura);
// "#,##0.00" and the like, in pt_BR.
QString FormataValor(const Decimal &v, QStringView mascara = u"#,##0.00");
// SO (0E) and DC4 (14): double width on and off for one line.
QString SO();
QString DC4();
// A text padded with blanks to the width ('e' left-aligned, 'd' right,
// 'c' centred), longer texts whole; and padded or cut to the width.
QString Preenche(const QString &texto, int largura, QChar modo = u'e');
QString Corta(const QString &texto, int largura, QChar modo = u'e');
// Each sequence written as it stands, to a printer only.
void EnviaConfiguracao(SaidaImpressao &saida, const QList<QByteArray> &sequencias);

// A quantity in `mascara` when it is whole ("#000": 7 -> "007"); with a
// fraction, with as many decimals as it has, up to four ("007,25").
QString FormataQuantidade(const Decimal &quantidade, QStringView mascara);

// The unit value of an item line from its total: "#,##0.00" when the
// quantity times it gives the total to the cent, else with as many more
// decimals as that takes (up to ten); nothing for a quantity of 0.
QString ValorUnitarioLinha(const Decimal &total, const Decimal &quantidade);

// One line of a text form whose figures are never cut. Every text layout
// builds the lines that carry a quantity, a value or a number this way:
// plain text is concatenated as before (and cut by Corta where the layout
// says so), and each figure is a cell of its own (Figura) that keeps all of
// its characters:
// - a figure that fits its column is aligned in it as Corta would;
// - a wider one takes the blank columns beside it: a right-aligned figure
//   those on its left first, a left-aligned one those on its right (else
//   those on its left, keeping a blank before what follows it), a
//   centred one both sides evenly; it keeps one blank between itself and
//   any other character it moves next to (a column rule "|" may touch it),
//   and never goes past the line
//   (the form's width, for a figure with nothing after it on its line);
// - a line that may continue (the item lines of the invoice forms) puts a
//   figure without that room under its column on the next line;
// - where there is no such room the column is filled with the overflow mark
//   "#" and the print is refused with the message of RecusaEstouro, which
//   names the field.
// A line is concatenated with texts and other lines by +; Resolve gives the
// line as it prints.
class LinhaTexto
{
public:
    LinhaTexto() = default;
    LinhaTexto(const QString &texto) : m_base(texto) {}  // NOLINT: plain text takes part in + as it stands

    // The line as it prints; the fields whose figure found no room are
    // added to `estouros` (their columns hold the overflow mark). A figure
    // with only blanks after it may run on to `larguraFolha` columns.
    QString Resolve(QStringList *estouros = nullptr, int larguraFolha = 0) const;
    // The same for a line that may continue: a figure without room on it
    // goes under its column on one more line (its column left blank above),
    // and only one without room there either gets the overflow mark.
    QStringList ResolveLinhas(QStringList *estouros, int larguraFolha, bool continua) const;
    // The line as it prints; raises the refusal of the first field without
    // room.
    QString Texto(int larguraFolha = 0) const;
    qsizetype size() const { return m_base.size(); }

    friend LinhaTexto operator+(const LinhaTexto &a, const LinhaTexto &b);
    friend LinhaTexto operator+(const LinhaTexto &a, QChar c) { return a + LinhaTexto(QString(c)); }
    friend LinhaTexto operator+(QChar c, const LinhaTexto &b) { return LinhaTexto(QString(c)) + b; }
    LinhaTexto &operator+=(const LinhaTexto &o) { return *this = *this + o; }

private:
    friend LinhaTexto Figura(const QString &texto, int largura, QChar modo, const QString &campo);
    struct Celula {
        qsizetype inicio;
        int largura;
        QChar modo;
        QString texto;
        QString campo;
    };
    QString m_base;           // the figures' columns blank
    QList<Celula> m_figuras;  // by position
};

// A figure (quantity, value, number, or a label with its number) in a
// column of `largura`, aligned by `modo` ('e', 'd', 'c'); `campo` names it
// in the refusal (a column name of the invoice tables is named by its
// caption: "nfiqtde" is "Quantidade").
LinhaTexto Figura(const QString &texto, int largura, QChar modo, const QString &campo);
// The caption of a column the forms print ("nfiqtde": "Quantidade"); any
// other name as it stands.
QString NomeCampo(const QString &campo);
// A quantity in double width (SO, the text right-aligned in `largura` wide
// characters, DC4); one longer prints in normal width, right-aligned over
// the same 2 × `largura` columns.
LinhaTexto QuantidadeLarga(const QString &quantidade, int largura);
// The refusal of a print whose field `campo` has no room on the form.
[[noreturn]] void RecusaEstouro(const QString &campo);
// Raises the refusal of the first of `estouros`, when there is one.
void VerificaEstouros(const QStringList &estouros);
// The line into any text output with ImprimeLinha (the mark included), then
// the refusal when a figure found no room.
template <class Saida>
void ImprimeLinhaFiguras(Saida &saida, const LinhaTexto &linha, int larguraFolha = 0)
{
    QStringList estouros;
    saida.ImprimeLinha(linha.Resolve(&estouros, larguraFolha));
    VerificaEstouros(estouros);
}

} // namespace kv
