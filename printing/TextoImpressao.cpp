/*
 * Supplies the pieces text prints are assembled from: padded, cut or masked values, printer
 * control characters, and LinhaTexto, a line of fixed text plus figures each tied to a column.
 * Lines are joined with operator+, which shifts the right side's figures. ResolveLinhas then lays
 * each figure into the text, letting one wider than its column spill over nearby blanks or onto a
 * following line, or filling its column with # and naming it. Texto turns such an overflow into an
 * exception that refuses the print.
 */
#include "printing/TextoImpressao.h"

#include "core/RotinasTexto.h"
#include "core/SaidaImpressao.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"

#include <QHash>

#include <algorithm>

namespace kv {

QString Zeros(qint64 n, int largura)
{
    // Pads with leading zeros to the width, so Zeros(42, 5) gives 00042.
    return QStringLiteral("%1").arg(n, largura, 10, QLatin1Char('0'));
}

QString FormataValor(const Decimal &v, QStringView mascara)
{
    return v.format(mascara);
}

QString Preenche(const QString &texto, int largura, QChar modo)
{
    // Preenche and Corta differ only in the last flag they pass to Alinha.
    return Alinha(texto, largura, QString(modo), false);
}

QString Corta(const QString &texto, int largura, QChar modo)
{
    return Alinha(texto, largura, QString(modo), true);
}

QString SO()
{
    // Returns the ASCII shift-out character, and DC4 below returns ASCII device control 4;
    // QuantidadeLarga wraps a quantity between the two.
    return QStringLiteral("\x0e");
}

QString DC4()
{
    return QStringLiteral("\x14");
}

void EnviaConfiguracao(SaidaImpressao &saida, const QList<QByteArray> &sequencias)
{
    // Output going to a file receives none of the configuration sequences.
    if (saida.ParaArquivo())
        return;
    for (const QByteArray &s : sequencias)
        saida.Escreve(s);
}

QString FormataQuantidade(const Decimal &quantidade, QStringView mascara)
{
    // Decimals are capped at 4, and a whole quantity uses the mask as given.
    const int decimais = std::min(quantidade.decimals(), 4);
    if (decimais == 0)
        return quantidade.format(mascara);
    // The mask's own decimals, and more zeros up to the quantity's.
    const qsizetype ponto = mascara.indexOf(u'.');
    QString m = mascara.toString();
    int temDecimais = 0;
    if (ponto >= 0) {
        for (qsizetype i = ponto + 1; i < mascara.size() && (mascara[i] == u'0' || mascara[i] == u'#'); ++i)
            ++temDecimais;
    } else {
        m += u'.';
    }
    // For mask #,##0.00 and a quantity with 3 decimals, ponto is 5 and temDecimais is 2, so one 0
    // goes in at 8, giving #,##0.000. A mask with no point, such as #,##0, gains a point and the
    // zeros at its end. A mask with more decimals than the quantity is left as it is.
    if (decimais > temDecimais)
        m.insert(ponto >= 0 ? ponto + 1 + temDecimais : m.size(), QString(decimais - temDecimais, u'0'));
    return quantidade.format(m);
}

namespace textoimpressao {

// The captions of the columns the forms print, for the refusal.
QString nomeCampo(const QString &campo)
{
    static const QHash<QString, QString> nomes{
        {QStringLiteral("nfiqtde"), QStringLiteral("Quantidade")},
        {QStringLiteral("vun"), QStringLiteral("Valor unitário")},
        {QStringLiteral("nfivt"), QStringLiteral("Valor total do item")},
        {QStringLiteral("nfialiqicms"), QStringLiteral("Alíquota do ICMS")},
        {QStringLiteral("nfivipi"), QStringLiteral("Valor do IPI do item")},
        {QStringLiteral("nfbcicms"), QStringLiteral("Base de cálculo do ICMS")},
        {QStringLiteral("nfvicms"), QStringLiteral("Valor do ICMS")},
        {QStringLiteral("nfbcicmssub"), QStringLiteral("Base de cálculo do ICMS substituição")},
        {QStringLiteral("nfvicmssub"), QStringLiteral("Valor do ICMS substituição")},
        {QStringLiteral("nfvp"), QStringLiteral("Valor total dos produtos")},
        {QStringLiteral("nfvf"), QStringLiteral("Valor do frete")},
        {QStringLiteral("nfvs"), QStringLiteral("Valor do seguro")},
        {QStringLiteral("nfvodesp"), QStringLiteral("Outras despesas")},
        {QStringLiteral("nfvipi"), QStringLiteral("Valor do IPI")},
        {QStringLiteral("nfvc"), QStringLiteral("Valor total da nota")},
        {QStringLiteral("nfpesob"), QStringLiteral("Peso bruto")},
        {QStringLiteral("nfpesol"), QStringLiteral("Peso líquido")},
        {QStringLiteral("nfnum"), QStringLiteral("Número da nota")},
        {QStringLiteral("nfpvcarcod"), QStringLiteral("Carregamento")},
        {QStringLiteral("nfippcod"), QStringLiteral("Pedido")},
        {QStringLiteral("cprpgv"), QStringLiteral("Valor da parcela")},
    };
    // A column not in the table is shown by its own name.
    return nomes.value(campo, campo);
}

} // namespace textoimpressao

QString NomeCampo(const QString &campo)
{
    return textoimpressao::nomeCampo(campo);
}

QString ValorUnitarioLinha(const Decimal &total, const Decimal &quantidade)
{
    // A zero quantity gives an empty string instead of dividing.
    if (quantidade.isZero())
        return {};
    const Decimal centavos = total.round(2, Rounding::HalfEven);
    int casas = 2;
    // Looks for the fewest decimals, from 2 up, at which the unit value times the quantity rounds
    // back to the total's cents. For example, 10.00 over 3 gives 3.33, which makes 9.99, so it
    // takes 3.333, which makes 10.00, and prints 3.333. If no count up to 9 works, the loop ends
    // at 10 and that many decimals are printed.
    for (; casas < 10; ++casas) {
        const Decimal unitario = total.divide(quantidade, casas, Rounding::HalfEven);
        if (unitario.multiply(quantidade, 2, Rounding::HalfEven) == centavos)
            break;
    }
    return total.divide(quantidade, casas, Rounding::HalfEven)
        .format(QStringLiteral("#,##0.") + QString(casas, u'0'));
}

LinhaTexto operator+(const LinhaTexto &a, const LinhaTexto &b)
{
    LinhaTexto r = a;
    // b's figures move right by a's text length, so a figure at 0 in b, joined after 10
    // characters, starts at 10.
    const qsizetype desloca = a.m_base.size();
    r.m_base += b.m_base;
    for (LinhaTexto::Celula c : b.m_figuras) {
        c.inicio += desloca;
        r.m_figuras << c;
    }
    return r;
}

LinhaTexto Figura(const QString &texto, int largura, QChar modo, const QString &campo)
{
    LinhaTexto l(QString(std::max(largura, 0), u' '));
    l.m_figuras << LinhaTexto::Celula{0, std::max(largura, 0), modo, texto, campo};
    return l;
}

namespace textoimpressao {

bool branco(const QString &s, qsizetype de, qsizetype ate)
{
    for (qsizetype i = de; i < ate; ++i)
        if (s[i] != u' ')
            return false;
    return true;
}

// What may stand right beside a figure that spilled: a blank or a column
// rule.
bool separa(QChar c)
{
    return c == u' ' || c == u'|';
}

// Where a figure wider than its column [inicio, inicio + largura) may
// begin on `s`: it covers its column and spills over blanks only, with a
// blank, a column rule or the line's edge beyond what it takes; past
// `composta` only when nothing but blanks follows its column. -1 when
// nowhere.
qsizetype lugarFigura(const QString &s, qsizetype composta, qsizetype inicioCelula, int largura, QChar modo,
                      qsizetype tamanho)
{
    const qsizetype falta = tamanho - largura;
    const qsizetype fim = inicioCelula + largura;
    const auto cabe = [&](qsizetype inicio) {
        const qsizetype termino = inicio + tamanho;
        // Past the composed text, the figure may run up to the sheet width only if everything
        // after its column up to the composed length is blank; otherwise it must end within the
        // composed length.
        const qsizetype limite = termino > composta && !branco(s, fim, composta) ? composta : s.size();
        if (inicio < 0 || termino > limite)
            return false;
        // Spilling left needs blanks before the column and a separator or the line's start just
        // before the figure; spilling right needs blanks after the column and a separator or the
        // line's end just past the figure.
        if (inicio < inicioCelula && (!branco(s, inicio, inicioCelula) || (inicio > 0 && !separa(s[inicio - 1]))))
            return false;
        if (termino > fim && (!branco(s, fim, termino) || (termino < s.size() && !separa(s[termino]))))
            return false;
        return true;
    };
    // Take a column [10, 15) and a 7-character figure, so falta is 2. Mode d tries starts 8, then
    // 10. Mode c tries 9, 8, then 10. The default tries 10, then 8, or 10, 7, then 8 when the
    // character at 15 is not a separator. The first start cabe accepts wins.
    QList<qsizetype> tentativas;
    if (modo == u'd')
        tentativas = {inicioCelula - falta, inicioCelula};
    else if (modo == u'c')
        tentativas = {inicioCelula - falta / 2, inicioCelula - falta, inicioCelula};
    else if (fim < s.size() && !separa(s[fim]))  // to the left, a blank kept before what follows
        tentativas = {inicioCelula, inicioCelula - falta - 1, inicioCelula - falta};
    else
        tentativas = {inicioCelula, inicioCelula - falta};
    const auto lugar = std::find_if(tentativas.cbegin(), tentativas.cend(), cabe);
    return lugar == tentativas.cend() ? -1 : *lugar;
}

} // namespace textoimpressao

QString LinhaTexto::Resolve(QStringList *estouros, int larguraFolha) const
{
    return ResolveLinhas(estouros, larguraFolha, false).constFirst();
}

QStringList LinhaTexto::ResolveLinhas(QStringList *estouros, int larguraFolha, bool continua) const
{
    using textoimpressao::lugarFigura;
    const qsizetype composta = m_base.size();
    // The working line is padded with blanks to the sheet width, but usada starts at the composed
    // length, so the output is trimmed back to it unless a figure reached further.
    const qsizetype largura = std::max<qsizetype>(composta, larguraFolha);
    QString s = m_base + QString(largura - composta, u' ');
    qsizetype usada = composta;
    // First every figure that fits its column, so that the wider ones see
    // which columns are really blank.
    for (const Celula &c : m_figuras)
        if (c.texto.size() <= c.largura)
            s.replace(c.inicio, c.largura, Alinha(c.texto, c.largura, QString(c.modo), false));
    // The columns of the wider ones stay theirs until each is placed: a
    // neighbour does not spill into them.
    const QChar reservada(0xFFFF);
    // The reserved character is neither a blank nor a separator, so lugarFigura treats a wide
    // figure's column as taken until that figure is handled.
    for (const Celula &c : m_figuras)
        if (c.texto.size() > c.largura)
            s.replace(c.inicio, c.largura, QString(c.largura, reservada));
    QString seguinte(largura, u' ');
    qsizetype usadaSeguinte = 0;
    for (const Celula &c : m_figuras) {
        const qsizetype tamanho = c.texto.size();
        if (tamanho <= c.largura)
            continue;
        // Each wide figure first frees its own column so it may cover it; once placed, later
        // figures see it as taken.
        s.replace(c.inicio, c.largura, QString(c.largura, u' '));
        const qsizetype lugar = lugarFigura(s, composta, c.inicio, c.largura, c.modo, tamanho);
        if (lugar >= 0) {
            s.replace(lugar, tamanho, c.texto);
            usada = std::max(usada, lugar + tamanho);
            continue;
        }
        // On the next line, under its column.
        const qsizetype abaixo = continua ? lugarFigura(seguinte, largura, c.inicio, c.largura, c.modo, tamanho) : -1;
        if (abaixo >= 0) {
            seguinte.replace(abaixo, tamanho, c.texto);
            usadaSeguinte = std::max(usadaSeguinte, abaixo + tamanho);
            continue;
        }
        // A figure with nowhere to go leaves its column filled with #, and, when estouros is
        // given, its caption is added there in figure order.
        s.replace(c.inicio, c.largura, QString(c.largura, u'#'));
        if (estouros)
            *estouros << NomeCampo(c.campo);
    }
    QStringList linhas{s.left(usada)};
    if (usadaSeguinte > 0)
        linhas << seguinte.left(usadaSeguinte);
    return linhas;
}

QString LinhaTexto::Texto(int larguraFolha) const
{
    QStringList estouros;
    const QString s = Resolve(&estouros, larguraFolha);
    // Only the first overflow is reported, through the exception VerificaEstouros raises.
    VerificaEstouros(estouros);
    return s;
}

LinhaTexto QuantidadeLarga(const QString &quantidade, int largura)
{
    // A quantity that fits is padded right-aligned between SO and DC4. A longer one becomes a
    // figure twice the column width, named Quantidade, which NomeCampo returns unchanged.
    if (quantidade.size() <= largura)
        return SO() + Preenche(quantidade, largura, u'd') + DC4();
    return Figura(quantidade, 2 * largura, u'd', QStringLiteral("Quantidade"));
}

void RecusaEstouro(const QString &campo)
{
    throw Exception(QStringLiteral("O campo \"%1\" não cabe no formulário: a impressão foi recusada.").arg(campo));
}

void VerificaEstouros(const QStringList &estouros)
{
    if (!estouros.isEmpty())
        RecusaEstouro(estouros.first());
}

} // namespace kv
