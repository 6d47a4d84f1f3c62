// The paper-roll copy: every printed document mirrored as text justified to
// a column width or as HTML fragments, from the template in MemoParams.
#include "ecf/component/TRURoECF.h"

#include "ecf/base/TextoECF.h"
#include "platform/util/ArquivoIni.h"

#include <QPlainTextEdit>
#include <QRegularExpression>

namespace {

// Memo text is kept with CRLF line ends; MemoFormata splits on "\n" after converting them.
const QString kCrLf = QStringLiteral("\r\n");

QString valorMemo(const kv::Decimal &v) { return v.format(u"#,###,##0.00"); }

// A one-row, two-cell table. In text mode MemoFormata turns it into a line with the left cell at
// the left edge and the right cell at the right edge.
QString linhaTabela(const QString &esquerda, const QString &direita)
{
    return QStringLiteral("<table width=100%><tr><td align=left>") + esquerda + QStringLiteral("</td><td align=right>")
           + direita + QStringLiteral("</td></tr></table>");
}

// A table row justified to the width: each "|" widened into blanks, the
// free width spread evenly, the extra blanks on the rightmost separators.
QString justifica(const QString &texto, int colunas)
{
    // The text is cut to the width before splitting, so an over-long row loses its right end.
    const QStringList partes = texto.left(colunas).split(u'|');
    // A row without "|" is padded on the right to the full width.
    if (partes.size() == 1)
        return partes.front().leftJustified(colunas, u' ');
    qsizetype usado = 0;
    for (const QString &p : partes)
        usado += p.size();
    const qsizetype separadores = partes.size() - 1;
    // When the parts already fill the width, they are joined with no blanks.
    const qsizetype livre = std::max<qsizetype>(0, colunas - usado);
    // Worked example: three parts of 10 characters on 35 columns leave 5 free over 2 separators.
    // Each separator gets 2 blanks and the last one an extra, giving 2 and 3 blanks.
    const qsizetype cada = livre / separadores;
    const qsizetype extra = livre % separadores;
    QString r = partes.front();
    for (qsizetype i = 1; i < partes.size(); ++i)
        r += QString(cada + (i > separadores - extra ? 1 : 0), u' ') + partes.at(i);
    return r;
}

// Drops every "<...>" span; a "<" with no later ">" is kept as text, so "a<b" stays "a<b".
QString semTags(const QString &linha)
{
    QString r;
    qsizetype i = 0;
    while (i < linha.size()) {
        const QChar c = linha.at(i);
        if (c == u'<') {
            const qsizetype fecha = linha.indexOf(u'>', i);
            if (fecha >= 0) {
                i = fecha + 1;
                continue;
            }
        }
        r += c;
        ++i;
    }
    return r;
}

// Fills every position of the letter in the mask with the value's
// characters, from the left or from the right.
void preenche(QString &linha, const QString &mascara, QChar letra, const QString &v, bool daDireita)
{
    QList<qsizetype> posicoes;
    for (qsizetype i = 0; i < mascara.size(); ++i)
        if (mascara.at(i) == letra)
            posicoes << i;
    const qsizetype n = posicoes.size();
    for (qsizetype k = 0; k < n; ++k) {
        // Worked example: for mask "QQQQ" and value "12", from the right gives "  12" and from the
        // left gives "12  ". A longer value keeps its last characters from the right and its first
        // ones from the left.
        qsizetype origem = daDireita ? v.size() - (n - k) : k;
        linha[posicoes.at(k)] = origem >= 0 && origem < v.size() ? v.at(origem) : QChar(u' ');
    }
}

} // namespace

// memoItem fills the letters I, C, D, Q, U, V, A and T from the item; every other character, such
// as " x ", is copied as is.
QString TRURoECF::MemoMascaraPadrao()
{
    return QStringLiteral("III CCCCCCCCCCCCCC DDDDDDDDDDDDDDDDDDDDDDDDDDDDDQQQQQQQQ UU x VVVVVVVVVVVVV AAAAAA TTTTTTTTTTTTT");
}

// This INI text is what MemoLeParams reads. The names inside <code> are replaced by
// memoTrocaCodigos when a block is formatted.
QStringList TRURoECF::MemoParamsPadrao()
{
    return {
        QStringLiteral("[Cabecalho]"),
        QStringLiteral("LIN000=<center><b>Nome da Empresa</b></center>"),
        QStringLiteral("LIN001=<center>Nome da Rua , 1234  -  Bairro</center>"),
        QStringLiteral("LIN002=<center>Cidade  -  UF  -  99999-999</center>"),
        QStringLiteral("LIN003=<center>CNPJ: 01.234.567/0001-22    IE: 012.345.678.90</center>"),
        QStringLiteral("LIN004=<table width=100%><tr><td align=left><code>Data</code> <code>Hora</code></td>"
                       "<td align=right>COO: <b><code>NumCupom</code></b></td></tr></table>"),
        QStringLiteral("LIN005=<hr>"),
        QStringLiteral(" "),
        QStringLiteral("[Cabecalho_Item]"),
        QStringLiteral("LIN000=ITEM   CODIGO      DESCRICAO"),
        QStringLiteral("LIN001=QTD         x UNITARIO       Aliq     VALOR (R$)"),
        QStringLiteral("LIN002=<hr>"),
        QStringLiteral("MascaraItem=") + MemoMascaraPadrao(),
        QStringLiteral(" "),
        QStringLiteral("[Rodape]"),
        QStringLiteral("LIN000=<hr>"),
        QStringLiteral("LIN001=<table width=100%><tr><td align=left><code>Data</code> <code>Hora</code></td>"
                       "<td align=right>Projeto RURo: <b><code>RURO</code></b></td></tr></table>"),
        QStringLiteral("LIN002=<center>Obrigado Volte Sempre</center>"),
        QStringLiteral("LIN003=<hr>"),
        QStringLiteral(" "),
        QStringLiteral("[Formato]"),
        QStringLiteral("Colunas=48"),
        QStringLiteral("HTML=1"),
        QStringLiteral("HTML_Title_Size=2"),
        QStringLiteral("HTML_Font=<font size=\"2\" face=\"Lucida Console\">"),
    };
}

void TRURoECF::MemoLeParams()
{
    kv::ArquivoIni ini;
    ini.SetStrings(MemoParams);
    // Each key is read with the current field as its default, so a key missing from MemoParams
    // keeps the earlier value.
    MemoColunas = ini.ReadInteger(QStringLiteral("Formato"), QStringLiteral("Colunas"), MemoColunas);
    MemoHTML = ini.ReadBool(QStringLiteral("Formato"), QStringLiteral("HTML"), MemoHTML);
    MemoHTMLTitleSize = ini.ReadInteger(QStringLiteral("Formato"), QStringLiteral("HTML_Title_Size"), MemoHTMLTitleSize);
    MemoHTMLFont = ini.ReadString(QStringLiteral("Formato"), QStringLiteral("HTML_Font"), MemoHTMLFont);
    MemoMascItens = ini.ReadString(QStringLiteral("Cabecalho_Item"), QStringLiteral("MascaraItem"), MemoMascItens);
    const auto secao = [&](const QString &nome) {
        QString r;
        // A section is read from LIN000 up to the first missing number or a "*FIM*" value. With
        // LIN000, LIN001 and LIN003, only two lines are read.
        for (int i = 0;; ++i) {
            const QString chave = QStringLiteral("LIN%1").arg(i, 3, 10, QLatin1Char('0'));
            if (!ini.ValueExists(nome, chave))
                break;
            const QString v = ini.ReadString(nome, chave, QString());
            if (v == QStringLiteral("*FIM*"))
                break;
            r += v + kCrLf;
        }
        return r;
    };
    MemoCabecalho = secao(QStringLiteral("Cabecalho"));
    MemoRodape = secao(QStringLiteral("Rodape"));
    MemoCabItens = secao(QStringLiteral("Cabecalho_Item"));
}

// Replaces each "<code>name</code>" pair, case-blind, until no complete pair remains. An unknown
// name is replaced by itself in lower case, so "<code>Foo</code>" becomes "foo".
QString TRURoECF::memoTrocaCodigos(QString t)
{
    for (;;) {
        const qsizetype abre = t.indexOf(QStringLiteral("<code>"), 0, Qt::CaseInsensitive);
        if (abre < 0)
            break;
        const qsizetype fecha = t.indexOf(QStringLiteral("</code>"), abre + 6, Qt::CaseInsensitive);
        if (fecha < 0)
            break;
        const QString nome = t.mid(abre + 6, fecha - abre - 6).toLower();
        QString v;
        if (nome == QStringLiteral("data"))
            v = agora().toString(QStringLiteral("dd/MM/yyyy"));
        else if (nome == QStringLiteral("hora"))
            v = agora().toString(QStringLiteral("hh:mm:ss"));
        else if (nome == QStringLiteral("numcupom") || nome == QStringLiteral("numcoo"))
            v = NumCupom();
        else if (nome == QStringLiteral("numserie"))
            v = NumSerie();
        else if (nome == QStringLiteral("numseriemfd"))
            v = NumSerieMFD();
        else if (nome == QStringLiteral("numecf"))
            v = NumECF();
        else if (nome == QStringLiteral("ruro"))
            v = QStringLiteral("0.9.0a");
        else
            v = nome;
        // The span replaced runs from "<code>" through "</code>", whose length is 7.
        t.replace(abre, fecha + 7 - abre, v);
    }
    return t;
}

QString TRURoECF::MemoFormata(const QString &texto)
{
    QString t = texto;
    t.replace(kCrLf, QStringLiteral("\n"));
    t = memoTrocaCodigos(t);
    QStringList linhas = t.split(u'\n');
    // A trailing line end leaves an empty last element, which is dropped.
    if (linhas.size() > 1 && linhas.back().isEmpty())
        linhas.removeLast();
    QString r;
    if (MemoHTML) {
        static const QString finais = QStringLiteral("</center></left></right></table><br><hr>");
        for (QString l : linhas) {
            // The line's last 9 characters, in lower case, must occur in finais to suppress the
            // "<br>". A line ending "</center>" or the whole line "<hr>" matches, while "abc</b>"
            // and an empty line get "<br>".
            const QString fim = l.right(9).toLower();
            if (fim.isEmpty() || !finais.contains(fim))
                l += QStringLiteral("<br>");
            // Double spaces become "&nbsp;" pairs and a leading space becomes one, so HTML keeps
            // the alignment.
            l.replace(QStringLiteral("  "), QStringLiteral("&nbsp;&nbsp;"));
            if (l.startsWith(u' '))
                l = QStringLiteral("&nbsp;") + l.mid(1);
            r += l;
        }
        if (!MemoHTMLFont.isEmpty())
            r = MemoHTMLFont + r + QStringLiteral("</font>");
        return r;
    }
    for (const QString &l : linhas) {
        QString s;
        // A line that is only "<hr>" becomes a row of dashes the full width.
        if (l.trimmed().toLower() == QStringLiteral("<hr>")) {
            s = QString(MemoColunas, u'-');
        } else {
            s = l;
            s.replace(QStringLiteral("<br>"), kCrLf, Qt::CaseInsensitive);
            const bool tabela = s.contains(QStringLiteral("<tr>"), Qt::CaseInsensitive);
            if (tabela) {
                // Each cell end becomes "|", and the last one is removed, so only the boundaries
                // between cells remain for justifica.
                s.replace(QStringLiteral("</td>"), QStringLiteral("|"), Qt::CaseInsensitive);
                const qsizetype ultimo = s.lastIndexOf(u'|');
                if (ultimo >= 0)
                    s.remove(ultimo, 1);
            }
            s = semTags(s);
            if (tabela)
                s = justifica(s, MemoColunas);
            // Centering splits the free width with the odd blank on the right: 20 characters on 48
            // columns get 14 blanks each side, and 21 get 13 and 14.
            if (l.contains(QStringLiteral("<center>"), Qt::CaseInsensitive) && s.size() < MemoColunas) {
                const qsizetype livre = MemoColunas - s.size();
                s = QString(livre / 2, u' ') + s + QString(livre - livre / 2, u' ');
            }
        }
        r += s + kCrLf;
    }
    // The last line gets no line end, so appended blocks do not leave blank lines.
    r.chop(kCrLf.size());
    return r;
}

void TRURoECF::memoAdicionaLinhas(const QString &texto, const QString &operacao)
{
    if (texto.isEmpty())
        return;
    MemoOperacao = operacao;
    QString t = texto;
    // Lone "\n" and CRLF alike end up as CRLF before MemoFormata.
    t.replace(kCrLf, QStringLiteral("\n"));
    t.replace(u'\n', kCrLf);
    const QString bloco = MemoFormata(t);
    // The formatted block goes to the widget, when there is one, and to OnBobinaAdicionaLinhas
    // with the operation.
    if (m_memoBobina)
        m_memoBobina->appendPlainText(bloco);
    if (OnBobinaAdicionaLinhas)
        OnBobinaAdicionaLinhas(bloco, MemoOperacao);
}

void TRURoECF::memoCabecalho(const QString &operacao)
{
    // The parameters are read again for every document, so edits to MemoParams take effect at the
    // next header. The counters and sums restart at zero.
    MemoLeParams();
    memoAdicionaLinhas(MemoCabecalho, operacao);
    MemoItens = 0;
    MemoSubTotal = kv::Decimal();
    MemoTotalPago = kv::Decimal();
}

void TRURoECF::memoTitulo(const QString &titulo, const QString &operacao)
{
    const QString h = QString::number(MemoHTMLTitleSize);
    // The title size comes from HTML_Title_Size; with 2 the text is wrapped in <h2><center>.
    memoAdicionaLinhas(QStringLiteral("<h") + h + QStringLiteral("><center>") + titulo + QStringLiteral("</center></h") + h
                           + u'>',
                       operacao);
}

void TRURoECF::memoItem(const QString &codigo, const QString &descricao, const QString &aliquota, const kv::Decimal &qtd,
                        const kv::Decimal &valorUnitario, const kv::Decimal &valorDescontoAcrescimo,
                        const QString &unidade, const QString &tipoDescontoAcrescimo, const QString &descontoAcrescimo)
{
    const QString op = QStringLiteral("vendeitem");
    ++MemoItens;
    // A quantity with decimals is shown with three, and a whole one with none.
    const QString textoQtd = qtd.decimals() > 0 ? qtd.format(u"###0.000") : qtd.format(u"#######0");
    const QString textoPreco =
        valorUnitario.decimals() > 2 ? valorUnitario.format(u"##,##0.000") : valorUnitario.format(u"###,##0.00");
    const bool arredonda = Arredonda();
    const kv::Decimal bruto = valorUnitario.multiply(qtd);
    // The total is rounded half-even or truncated to cents: 3 × 0.333 = 0.999 gives 1.00 rounded
    // and 0.99 truncated.
    const kv::Decimal total = arredonda ? bruto.round(2, kv::Rounding::HalfEven) : bruto.truncate(2);

    const QString mascara = MemoMascItens;
    QString linha = mascara;
    preenche(linha, mascara, u'I', QStringLiteral("%1").arg(MemoItens, 3, 10, QLatin1Char('0')), false);
    preenche(linha, mascara, u'C', codigo, false);
    preenche(linha, mascara, u'D', descricao, false);
    preenche(linha, mascara, u'Q', textoQtd, true);
    preenche(linha, mascara, u'U', unidade, false);
    preenche(linha, mascara, u'V', textoPreco, false);
    preenche(linha, mascara, u'A', aliquota, false);
    preenche(linha, mascara, u'T', total.format(u"###,##0.00"), true);
    QString bloco;
    // The width is kept at 1 or more so the loop always advances; the filled mask is cut into rows
    // of that width.
    const int colunas = std::max(MemoColunas, 1);
    for (qsizetype i = 0; i < linha.size(); i += colunas)
        bloco += linha.mid(i, colunas) + kCrLf;
    memoAdicionaLinhas(bloco, op);

    // Only a positive discount or surcharge adds a second line.
    if (valorDescontoAcrescimo > kv::Decimal()) {
        const kv::Decimal cem(100);
        kv::Decimal p, a;
        if (tipoDescontoAcrescimo.startsWith(u'$')) {
            // For a "$" amount the percentage is derived: 1.00 off a 10.00 total gives -10.00 %
            // and -1.00, and a zero total gives 0 %.
            p = total.isZero() ? kv::Decimal() : -valorDescontoAcrescimo.divide(total).multiply(cem).round(2, kv::Rounding::HalfEven);
            a = -valorDescontoAcrescimo;
        } else {
            p = -valorDescontoAcrescimo;
            // For a percentage the amount is derived. 10 % of 19.99 gives -2.00 when rounding and
            // -1.99 when truncating (1999 / 100).
            a = arredonda ? -total.multiply(valorDescontoAcrescimo).divide(cem).round(2, kv::Rounding::HalfEven)
                          : -valorDescontoAcrescimo.multiply(total).truncate(0).divide(cem);
        }
        QString rotulo = QStringLiteral("DESCONTO");
        // Any value other than "D" counts as a surcharge, and both signs turn positive.
        if (descontoAcrescimo != QStringLiteral("D")) {
            rotulo = QStringLiteral("ACRESCIMO");
            p = -p;
            a = -a;
        }
        const kv::Decimal novo = (total + a).round(2, kv::Rounding::HalfEven);
        memoAdicionaLinhas(QStringLiteral("<table width=100%><tr><td align=left>") + rotulo + u' ' + p.format(u"#0.00")
                               + QStringLiteral("%</td><td align=center>") + a.format(u"##,##0.00")
                               + QStringLiteral("</td><td align=right>") + novo.format(u"###,##0.00")
                               + QStringLiteral("</td></tr></table>"),
                           op);
    }
}

void TRURoECF::memoSubtotal(const kv::Decimal &x, const QString &operacao)
{
    if (!x.isZero()) {
        // With an adjustment x, the subtotal shown is MemoSubTotal minus x: a total of 14.39 with
        // x = -1 shows 15.39 and then the discount line.
        memoAdicionaLinhas(linhaTabela(QStringLiteral("<b>SUBTOTAL   R$</b>"), valorMemo(MemoSubTotal - x)), operacao);
        memoAdicionaLinhas(linhaTabela(x > kv::Decimal() ? QStringLiteral("<b>Acrescimo  R$</b>")
                                                         : QStringLiteral("<b>Desconto   R$</b>"),
                                       valorMemo(x)),
                           operacao);
    }
    memoTitulo(linhaTabela(QStringLiteral("TOTAL  R$"), valorMemo(MemoSubTotal)), operacao);
    // The item counter restarts so memoPagamento can count payments from zero.
    MemoItens = 0;
}

void TRURoECF::memoPagamento(const QString &descricao, const kv::Decimal &v, const QString &observacao)
{
    const QString op = QStringLiteral("efetuapagamento");
    ++MemoItens;
    memoAdicionaLinhas(linhaTabela(QStringLiteral("<b>") + descricao + QStringLiteral("</b>"), valorMemo(v)), op);
    memoAdicionaLinhas(AjustaLinhasECF(observacao, MemoColunas, 2), op);
    // The sum line appears only once the payments cover the total and there has been more than
    // one. Change shows only when the payments exceed it: 20.00 paid on 14.39 gives 5.61.
    if (MemoTotalPago >= MemoSubTotal) {
        if (MemoItens > 1)
            memoAdicionaLinhas(linhaTabela(QStringLiteral("<b>S O M A  R$</b>"), valorMemo(MemoTotalPago)), op);
        if (MemoTotalPago > MemoSubTotal)
            memoTitulo(linhaTabela(QStringLiteral("TROCO  R$"),
                                   valorMemo((MemoTotalPago - MemoSubTotal).round(2, kv::Rounding::HalfEven))),
                       op);
    }
}
