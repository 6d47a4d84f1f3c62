// Kept apart from the screen: the fiscal-document headers and the window
// headers each declare their own event types.
#include "purchasing/orders/CapturaXMLPedido.h"

#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/SqlHelpers.h"
#include "dfe/core/ConversaoFiscal.h"
#include "dfe/nfe/ConversaoNFe.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TRURoNFe.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/LeituraXMLEntrada.h"
#include "purchasing/orders/RelatorioXMLPedido.h"

#include <QFile>
#include <QHash>
#include <QVariantList>

namespace capturaxmlpedido {

using namespace kv::xmlnota;

using kv::Decimal;

// c reads a literal as Latin-1, which is used for the ASCII column names; u reads it as UTF-8,
// which is used for the texts with accents.
QString c(const char *t) { return QString::fromLatin1(t); }
QString u(const char *t) { return QString::fromUtf8(t); }

// This is the company's product that a note line maps to, where procod 0 means no match. unidade
// and mult are the entry packaging: the note's quantity times mult gives the stock quantity shown
// in the check.
struct ProdutoXML {
    int procod = 0;
    QString prodes;
    int ssegcod = 0;
    QString unidade;
    Decimal mult;
};

// The product of the supplier's code, linked through fpe or fae in the
// company, with the packaging of the company's product.
ProdutoXML produtoXML(const QString &cProd, int fornecedor, int empresa)
{
    // The supplier's product code is matched through either fpe or fae of the company, joined to
    // the product's descriptions and to its packaging in uve; limit 1 keeps a single row.
    auto q = AbreConsulta(
        QStringLiteral(
            "select procod, cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) as prodes, ssegcod, prounem, "
            "proqem, proqentrem, uveun, uvemult from pro join seg on prosegcod = segcod join marcas on promarcascod = "
            "marcascod join sseg on prossegcod = ssegcod join uve on uvessegcod = ssegcod and uveestprocod = procod and "
            "uveestempparcod = :0 join (select distinct fpeprocod, fpecodproforn, fpeforparcod from fpe where "
            "fpeempparcod = :1 union select faeprocod, faecodproforn, faeforparcod from fae where faeempparcod = :2) f "
            "on procod = f.fpeprocod where f.fpecodproforn = :3 and f.fpeforparcod = :4 limit 1"),
        QVariantList{empresa, empresa, empresa, cProd, fornecedor});
    ProdutoXML p;
    // When the supplier code has no link, procod stays 0, and the callers treat that as not
    // registered.
    if (q->Eof())
        return p;
    p.procod = q->Fields()[0]->AsInteger();
    p.prodes = q->Fields()[1]->AsString().trimmed();
    p.ssegcod = q->Fields()[2]->AsInteger();
    const Decimal qem = q->Fields()[4]->AsDecimal(), qentrem = q->Fields()[5]->AsDecimal();
    // A positive proqentrem wins, then a positive proqem, both with the product's unit prounem.
    // Only when neither is positive do the uve packaging's unit and multiplier apply. For example,
    // proqentrem 0 and proqem 12 give prounem × 12.
    if (qentrem > Decimal()) {
        p.unidade = q->Fields()[3]->AsString().trimmed();
        p.mult = qentrem;
    } else if (qem > Decimal()) {
        p.unidade = q->Fields()[3]->AsString().trimmed();
        p.mult = qem;
    } else {
        p.unidade = q->Fields()[6]->AsString().trimmed();
        p.mult = q->Fields()[7]->AsDecimal();
    }
    return p;
}

// Maps the note's PIS CST to the entry CST set up for the company and supplier. The result is
// empty when no mapping exists; CriticaXML reports that case, and InsereNotaXML copies the value
// as it is.
QString cstPisEntrada(int empresa, int fornecedor, const QString &cst)
{
    return RetornaValor(QStringLiteral("select cstrevcstreverso from cst_reverso where cstrevempparcod =:0 and "
                                       "      cstrevforparcod =:1 and       cstrevcstcod  =:2 "),
                        QVariantList{empresa, fornecedor, cst})
        .toString()
        .trimmed();
}

QVariant v(const Decimal &d) { return d.toVariant(); }

// A missing, null or non-numeric entry reads as zero, so soma can add onto a column that is not
// set yet.
Decimal valor(const QVariantMap &m, const char *coluna)
{
    Decimal d;
    const QVariant x = m.value(c(coluna));
    if (x.isNull() || !Decimal::fromVariant(x, &d))
        return Decimal();
    return d;
}

// Adds to a column of the copy, so a second note line of the same product and packaging adds to
// the first line's amount.
void soma(QVariantMap &m, const char *coluna, const Decimal &d) { m.insert(c(coluna), v(valor(m, coluna) + d)); }

// Two values of a column are the same: both empty, or equal as numbers, or
// equal as trimmed texts. An empty value against a filled one differs.
bool iguais(const QVariant &a, const QVariant &b)
{
    // A null or invalid variant counts as empty.
    const bool va = a.isNull() || !a.isValid(), vb = b.isNull() || !b.isValid();
    if (va || vb)
        return va && vb;
    Decimal da, db;
    // Numbers compare by value, so 10 and 10.00 match; the values are compared as trimmed texts
    // only when either side does not convert.
    if (Decimal::fromVariant(a, &da) && Decimal::fromVariant(b, &db))
        return da == db;
    return a.toString().trimmed() == b.toString().trimmed();
}

// An empty value shows as " - ". A non-string number is shortened with curto, while strings stay
// as text even when they look numeric, so leading zeros are kept.
QString textoValor(const QVariant &x)
{
    if (x.isNull() || !x.isValid())
        return QStringLiteral(" - ");
    Decimal d;
    if (x.metaType().id() != QMetaType::QString && Decimal::fromVariant(x, &d))
        return curto(d);
    return x.toString().trimmed();
}

} // namespace capturaxmlpedido

namespace kv {

using namespace capturaxmlpedido;

QString RotuloConfronto(const QString &coluna)
{
    static const QHash<QString, QString> rotulos = {
        {c("nfipuvemult"), c("Multiplicador")},
        {c("nfipuveun"), c("Unidade")},
        {c("nfivt"), c("Valor Total")},
        {c("nfivendor"), c("% Vendor")},
        {c("nfivdesc"), c("Desconto")},
        {c("nfigtcfopcod"), c("CFOP")},
        {c("nfigtcst"), u("Situação Tributária")},
        {c("nfivbcicms"), c("BC ICMS")},
        {c("nfivisento"), c("Valor Isento")},
        {c("nfivbcicmsret"), c("BC ICMS subst.")},
        {c("nfivret"), c("ICMS subst")},
        {c("nfivoutros"), c("Valor Outros")},
        {c("nfipis_cst"), c("CST Pis")},
        {c("nfipis_aliqvalor"), c("Aliq Pis")},
        {c("nfipis_percred"), u("Perc Crédito Pis")},
        {c("nfipis"), c("PIS")},
        {c("nficofins_cst"), c("CST Cofins")},
        {c("nficofins_aliqvalor"), c("Aliq Cofins")},
        {c("nficofins_percred"), u("Perc Crédito Cofins")},
        {c("nficofins"), c("COFINS")},
        {c("nfbcicms"), c("Base Calc ICMS")},
        {c("nfvp"), c("Valor Total dos Produtos")},
        {c("nfvf"), c("Valor Frete")},
        {c("nfvs"), c("Valor Seguro")},
        {c("nfvodesp"), c("Outras Despesas")},
    };
    // A column without a label comes back unchanged as its own name.
    return rotulos.value(coluna, coluna);
}

// Holds the parsed document; only the first fiscal note of the file is ever read.
struct CapturaXMLPedido::Nota {
    TRURoNFe componente;
    int fornecedor = 0; // the issuer's partner code by its CNPJ digits
    bool carregada() { return componente.NotasFiscais().Count() > 0; }
    TNFe &nfe() { return componente.NotasFiscais()[0].NFe(); }
};

CapturaXMLPedido::CapturaXMLPedido(RelatorioXMLPedido &relatorio)
    : m_nota(std::make_unique<Nota>()), m_relatorio(relatorio)
{
}

CapturaXMLPedido::~CapturaXMLPedido() = default;

void CapturaXMLPedido::adiciona(const QString &fragmento) { m_relatorio.AdicionaHTML(fragmento); }

void CapturaXMLPedido::passo()
{
    // Progresso, IniciaProgresso and Aviso are optional callbacks, and each one is called only
    // when it is set.
    if (Progresso)
        Progresso();
}

QString CapturaXMLPedido::XMLCarregado() const
{
    // Returns empty when no note is loaded.
    return m_nota->carregada() ? m_nota->componente.NotasFiscais()[0].XMLOriginal : QString();
}

void CapturaXMLPedido::Descarta() { m_nota->componente.NotasFiscais().Clear(); }

bool CapturaXMLPedido::Captura(const QString &arquivo, const Destino &d)
{
    TNotasFiscais &notas = m_nota->componente.NotasFiscais();
    // Any earlier capture is dropped before the file is loaded.
    notas.Clear();
    try {
        recusaDeclaracaoTipo(arquivo);
        if (!notas.LoadFromFile(arquivo) || notas.Count() == 0)
            throw Exception(QStringLiteral("O arquivo não contém uma NF-e: ") + arquivo);
    } catch (...) {
        notas.Clear();
        throw;
    }
    // The partner of the invoice being entered is what the issuer is checked against.
    const int parceiro = d.nota->FieldByName(QStringLiteral("nfparcod"))->AsInteger();
    const bool ok = CriticaXML(parceiro);
    if (ok) {
        // A line that refuses its quantity stops the capture before the note is copied or
        // confronted; the report is still flushed.
        if (!PreencheQuantidadesAtendidas(d)) {
            m_relatorio.Descarrega();
            return false;
        }
        if (d.calculaNota)
            d.calculaNota();
        InsereNotaXML(d);
        ConfrontaNotaPedido(d);
        adiciona(LinhaHorizontalHTML());
        adiciona(QStringLiteral("ARQUIVO IMPORTADO COM SUCESSO!.<br>"));
        adiciona(QStringLiteral("ANALISE AS MENSAGENS ACIMA, CONFIRME AS INFORMAÇÕES NA TELA E CLIQUE EM GRAVAR."));
    }
    // The report is flushed whether the checks pass or not; on a refusal the note stays loaded.
    m_relatorio.Descarrega();
    return ok;
}

bool CapturaXMLPedido::CriticaXML(int parceiroPedido)
{
    // Each check starts from an empty report and zero criticisms.
    m_relatorio.Limpa();
    Criticas = 0;
    TNFe &nfe = m_nota->nfe();
    // Progress is sized at one step for the header plus one per note line, matching the passo
    // calls below.
    if (IniciaProgresso)
        IniciaProgresso(nfe.det.Count() + 1);
    // Only the digits of the issuer's CNPJ are compared against par.
    const QString emitente = SoDigitos(nfe.emit_.CNPJCPF);
    const QString preto = c("black"), vermelho = c("red"), verde = c("green");

    // Any earlier entry of that supplier, number and series counts, a
    // deleted one included.
    m_nota->fornecedor = RetornaValor(QStringLiteral("select parcod from par where parcnpjcpf =:0"), emitente).toInt();
    bool duplicada = false;
    if (ExisteRegistro(QStringLiteral("select nfnum from nf join par on nfparcod=parcod where parcnpjcpf=:0 and nfnum=:1 "
                                      "and nfserie=:2"),
                       QVariantList{emitente, nfe.ide.nNF, QString::number(nfe.ide.serie)})) {
        ++Criticas;
        duplicada = true;
        adiciona(DivHTML(QStringLiteral("! NOTA: ") + QString::number(nfe.ide.nNF)
                             + QStringLiteral(" JÁ CADASTRADA NA BASE DE DADOS."),
                         true, vermelho));
    }

    bool destinatario = true;
    // The logged company's CNPJ must equal the recipient's digits. A mismatch counts as a
    // criticism but is shown through Aviso, not in the report.
    if (RetornaValor(QStringLiteral("select parcnpjcpf from par where parcod = :0"), Empresa).toString().trimmed()
        != SoDigitos(nfe.dest.CNPJCPF)) {
        ++Criticas;
        destinatario = false;
        if (Aviso)
            Aviso(QStringLiteral("Este XML não está destinada à esta empresa.\r\nDestinatário no XML:") + nfe.dest.xNome
                  + QStringLiteral("\r\n") + QStringLiteral("Empresa Logada :    ")
                  + RetornaValor(QStringLiteral("select pardes from par where parcod =:0 "), Empresa).toString().trimmed());
    }

    adiciona(LinhaHorizontalHTML());
    adiciona(DivHTML(QStringLiteral("1-NF: ") + QString::number(nfe.ide.nNF) + QLatin1Char('-')
                         + nfe.ide.dhEmi.toString(QStringLiteral("dd/MM/yyyy")),
                     true, preto));
    adiciona(LinhaHorizontalHTML());

    // A registered supplier other than the order's fails without a line of
    // its own.
    bool fornecedor = true;
    // Only a partner that is also in forn counts, so a partner with that CNPJ that is not a
    // supplier reads 0 and gets the not-registered line.
    const int codigo = RetornaValor(QStringLiteral("select parcod from forn join par on forparcod=parcod where "
                                                   "parcnpjcpf=:0"),
                                    emitente)
                           .toInt();
    if (codigo > 0) {
        if (codigo != parceiroPedido) {
            ++Criticas;
            fornecedor = false;
        }
    } else {
        ++Criticas;
        fornecedor = false;
        adiciona(TabelaHTML(LinhaHTML({DivHTML(QStringLiteral("2 - FORNECEDOR"), true, vermelho),
                                       DivHTML(QStringLiteral("CNPJ"), true, vermelho),
                                       DivHTML(QStringLiteral("DESCRIÇÃO"), true, vermelho)})
                                + LinhaHTML({DivHTML(QStringLiteral("NAO CADASTR"), false, vermelho),
                                             DivHTML(TextoHTML(emitente), false, vermelho),
                                             DivHTML(QStringLiteral("."), false, vermelho)}),
                            true, 1200));
    }

    passo();
    adiciona(QStringLiteral("<br><br>"));
    QStringList titulos;
    for (const char *t : {"3-PRODUTO", "CÓD", "DESCRIÇÃO                         .", "QT_XML * MULT = QT_ENTR_EST",
                          "CFOP_XML", "CFOP_ENTR"})
        titulos << DivHTML(u(t), true, preto);
    adiciona(TabelaHTML(LinhaHTML(titulos), false, 1200));

    // The header checks set the starting result, and each line can only clear it.
    bool resultado = !duplicada && destinatario && fornecedor;
    const int forn = m_nota->fornecedor;
    for (int i = 0; i < nfe.det.Count(); ++i) {
        passo();
        const TProd &prod = nfe.det[i]->prod;
        // Products are looked up with the issuer's partner code, not with the order's partner.
        const ProdutoXML p = produtoXML(prod.cProd, forn, Empresa);
        // An unmatched line is listed and skipped, so its packaging, CFOP and CST are not checked.
        if (p.procod <= 0) {
            ++Criticas;
            resultado = false;
            adiciona(LinhaHTML({DivHTML(QStringLiteral("NAO CADASTR"), false, vermelho),
                                DivHTML(TextoHTML(prod.cProd), false, vermelho),
                                DivHTML(TextoHTML(prod.xProd), false, vermelho), QStringLiteral("."), QStringLiteral("."),
                                QStringLiteral(".")}));
            continue;
        }
        const Decimal qCom = dec(prod.qCom);
        const QString quantidade = QLatin1Char(' ') + curto(qCom) + QLatin1Char(' ') + TextoHTML(prod.uCom)
                                   + QStringLiteral(" * ") + curto(p.mult) + QStringLiteral(" = ") + curto(qCom * p.mult)
                                   + QLatin1Char(' ') + TextoHTML(p.unidade);
        // Counts a criticism and reports it above the line's row. It returns false so that the
        // checks can be chained as falha(...) && item.
        const auto falha = [&](const QString &mensagem) {
            ++Criticas;
            adiciona(LinhaHTML({QStringLiteral("."), QStringLiteral("."), DivHTML(TextoHTML(mensagem), false, vermelho)}));
            return false;
        };
        bool item = true;
        // Two or more packagings open for entry for the product fail the line.
        if (RetornaValor(QStringLiteral("select count(uvessegcod) from uve where uveestempparcod = :0 and uveestprocod = "
                                        ":1 and uvedispentr = 'S' "),
                         QVariantList{Empresa, p.procod})
                .toInt()
            >= 2)
            item = falha(QStringLiteral("! O produto: ") + p.prodes
                         + QStringLiteral(" possui mais de uma embalagem disponível para entrada."));
        const int cfop = cfopEntrada(Empresa, forn, prod.CFOP);
        // A result below 1 means the note's CFOP has no entry CFOP set up. Because falha returns
        // false, "&& item" can never turn an earlier failure back to true, and every check still
        // runs and reports.
        if (cfop < 1)
            item = falha(QStringLiteral("! O produto: ") + p.prodes
                         + QStringLiteral(" não possui um CFOP de entrada referente ao CFOP:") + prod.CFOP)
                   && item;
        const QString cst = CSTPisToStr(nfe.det[i]->imposto.PIS.CST);
        if (cstPisEntrada(Empresa, forn, cst).isEmpty())
            item = falha(QStringLiteral("! O produto: ") + p.prodes
                         + QStringLiteral(" não possui um CST PIS/COFINS de entrada referente ao CST PIS/COFINS:") + cst)
                   && item;
        // A matched line is listed even when a check failed, with its criticisms above it and its
        // entry CFOP left blank when none was found.
        adiciona(LinhaHTML({QStringLiteral("Ok<br>Kelvora"),
                            TextoHTML(prod.cProd) + QStringLiteral("<br>") + DivHTML(QString::number(p.procod), false, verde),
                            TextoHTML(prod.xProd) + QStringLiteral("<br>") + DivHTML(TextoHTML(p.prodes), false, verde),
                            quantidade + QStringLiteral("<br>"), TextoHTML(prod.CFOP) + QStringLiteral("<br>"),
                            (cfop > 0 ? QString::number(cfop) : QString()) + QStringLiteral("<br>")}));
        resultado = resultado && item;
    }
    adiciona(QStringLiteral("</table>"));
    return resultado;
}

bool CapturaXMLPedido::PreencheQuantidadesAtendidas(const Destino &d)
{
    TDataSet &pci = *d.linhasPedido;
    const QString preto = c("black"), vermelho = c("red");
    // Every order line's attended quantity is reset first, so a second capture does not add to the
    // first one.
    for (pci.First(); !pci.Eof(); pci.Next()) {
        pci.Edit();
        pci.FieldByName(QStringLiteral("pciqtdeent"))->SetAsDecimal(Decimal());
        pci.Post();
    }
    adiciona(LinhaHorizontalHTML());
    adiciona(QStringLiteral("PREENCHENDO QUANTIDADES ATENDIDAS PELA NOTA."));
    adiciona(LinhaHorizontalHTML());
    adiciona(TabelaHTML(QString(), false, 800));
    adiciona(QStringLiteral("<tr>") + CelulaHTML(QStringLiteral("CÓDIGO"), 100) + CelulaHTML(QStringLiteral("DESCRICAO"), 500)
             + CelulaHTML(QStringLiteral("QTDE NO PEDIDO"), 100) + CelulaHTML(QStringLiteral("QTDE NA NOTA"), 100)
             + QStringLiteral("</tr>"));
    TNFe &nfe = m_nota->nfe();
    // Products here are looked up with the entry's partner (nfparcod).
    const int parceiro = d.nota->FieldByName(QStringLiteral("nfparcod"))->AsInteger();
    for (int i = 0; i < nfe.det.Count(); ++i) {
        const TProd &prod = nfe.det[i]->prod;
        const ProdutoXML p = produtoXML(prod.cProd, parceiro, Empresa);
        if (p.procod < 1)
            continue;
        const Decimal qCom = dec(prod.qCom);
        // The order line is found by product and packaging, so several note lines of one product
        // add up on the same line.
        if (pci.Locate(QStringLiteral("pciprocod;pciuvessegcod"), QVariantList{p.procod, p.ssegcod})) {
            pci.Edit();
            pci.FieldByName(QStringLiteral("pciqtdeent"))
                ->SetAsDecimal(pci.FieldByName(QStringLiteral("pciqtdeent"))->AsDecimal() + qCom);
            // Post runs the line's own validation. An EAbort cancels the edit and ends the capture
            // with false; any other exception propagates.
            try {
                pci.Post();
            } catch (const EAbort &) {
                // The line's own check told the user: the capture ends here.
                pci.Cancel();
                adiciona(QStringLiteral("</table>"));
                return false;
            }
            adiciona(QStringLiteral("<tr>") + CelulaHTML(QString::number(p.procod), 100)
                     + CelulaHTML(TextoHTML(p.prodes), 500)
                     + CelulaHTML(pci.FieldByName(QStringLiteral("pciqtde"))->AsDecimal().format(u"#,##0.00"), 100)
                     + CelulaHTML(qCom.format(u"#,##0.00"), 100) + QStringLiteral("</tr>"));
        } else {
            // A product missing from the order is reported twice, in the table and below it, but
            // it neither stops the capture nor counts as a criticism.
            adiciona(QStringLiteral("<tr>") + CelulaHTML(DivHTML(TextoHTML(prod.cProd), false, vermelho), 100)
                     + CelulaHTML(DivHTML(TextoHTML(prod.xProd) + QStringLiteral("<br> não está presente nesse pedido de compra."),
                                          false, vermelho),
                                  100)
                     + CelulaHTML(QStringLiteral("0"), 100) + CelulaHTML(qCom.format(u"#,##0.00"), 100)
                     + QStringLiteral("</tr>"));
            adiciona(DivHTML(QStringLiteral("! O produto:") + TextoHTML(prod.cProd) + QStringLiteral(" - ")
                                 + TextoHTML(prod.xProd)
                                 + QStringLiteral(" não está presente nesse pedido de compra."),
                             false, vermelho));
        }
    }
    adiciona(QStringLiteral("</table>"));
    return true;
}

void CapturaXMLPedido::InsereNotaXML(const Destino &d)
{
    adiciona(QStringLiteral("<br>"));
    adiciona(DivHTML(QStringLiteral("NÚMERO DE CRÍTICAS ENCONTRADAS: ") + QString::number(Criticas), true, c("black")));
    // With criticisms only the count is reported, and neither copy is built.
    if (Criticas != 0)
        return;
    adiciona(QStringLiteral("<br>"));
    adiciona(DivHTML(QStringLiteral("INSERINDO NOTA XML"), true, c("black")));
    TNFe &nfe = m_nota->nfe();
    if (IniciaProgresso)
        IniciaProgresso(9 * (nfe.det.Count() + 1));

    // The header copy.
    XMLNota.clear();
    const QDateTime emissao = relogioDaNota(nfe.ide.dhEmi);
    const TProcNFe &pr = nfe.procNFe;
    const QDateTime recebimento = pr.dhRecbto.isValid() ? relogioDaNota(pr.dhRecbto) : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    // The header columns are copied from the note. The exit date falls back to the emission's when
    // the note has none, and the receipt time is kept as text.
    XMLNota = {{c("nfempparcod"), Empresa},
               {c("nfparcod"), m_nota->fornecedor},
               {c("nfnum"), nfe.ide.nNF},
               {c("nfserie"), QString::number(nfe.ide.serie)},
               {c("nfdemi"), emissao},
               {c("nfdsai"), semData(nfe.ide.dhSaiEnt) ? emissao : relogioDaNota(nfe.ide.dhSaiEnt)},
               {c("nfnfechave"), nfe.infNFe.Id},
               {c("nfs_ws_retorno_infprot_nprot"), pr.nProt},
               {c("nfs_ws_retorno_infprot_dhrecbto"), recebimento.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))},
               {c("nfs_ws_retorno_infprot_msg"), pr.xMotivo},
               {c("nfs_ws_retorno_infprot_tpamb"), TipoAmbienteToStr(pr.tpAmb)},
               {c("nfs_ws_retorno_infprot_veraplic"), pr.verAplic},
               {c("nfs_ws_retorno_infprot_digval"), pr.digVal},
               {c("nfs_ws_retorno_infprot_cstat"), QString::number(pr.cStat)}};
    passo();

    // The items' copy, one row per product and packaging.
    XMLItens.clear();
    // A Simples Nacional issuer fills the CSOSN and SN credit columns instead of the ICMS columns
    // chosen by CST.
    const bool simples = nfe.emit_.CRT == crtSimplesNacional;
    // The defaults come from the GT row with code 1; without that row, each default reads null.
    auto gt = AbreConsulta(QStringLiteral("select gtpauta,gtpautaret,gtpercrbcicms,gtpercrbcicmsret,gtaliqiva,gtaliqicmsret "
                                          "from GT where gtcod = 1"));
    const auto gtValor = [&](int i) { return gt->Eof() ? QVariant() : gt->Fields()[i]->Value(); };
    for (int i = 0; i < nfe.det.Count(); ++i) {
        passo();
        const TDetCollectionItem &det = *nfe.det[i];
        const TProd &prod = det.prod;
        const TICMS &icms = det.imposto.ICMS;
        const ProdutoXML p = produtoXML(prod.cProd, m_nota->fornecedor, Empresa);
        QVariantMap *linha = nullptr;
        // Lines of the same product and packaging merge into one copy row; a new row is added only
        // when none matches, so at most one row has each key.
        for (QVariantMap &x : XMLItens)
            if (x.value(c("nfipprocod")).toInt() == p.procod && x.value(c("nfipuvessegcod")).toInt() == p.ssegcod)
                linha = &x;
        if (!linha) {
            // A new row starts with a zero vendor percentage, and nfivendor is set nowhere else.
            XMLItens.push_back({{c("nfivendor"), v(Decimal())}});
            linha = &XMLItens.back();
        }
        QVariantMap &l = *linha;
        // Each header key is renamed by putting "nfinf" in place of its "nf" prefix, so nfnum
        // becomes nfinfnum.
        for (const char *k : {"nfempparcod", "nfparcod", "nfnum", "nfserie"})
            l.insert(c("nfinf") + c(k).mid(2), XMLNota.value(c(k)));
        // The order code is written later, in ConfrontaNotaPedido, from the Destino's pedido.
        l.insert(c("nfippcod"), 0);
        l.insert(c("nfipprocod"), p.procod);
        l.insert(c("nfipuvessegcod"), p.ssegcod);
        l.insert(c("nfipuvemult"), v(p.mult));
        // The unit takes the note's commercial unit, while the multiplier is the company
        // packaging's.
        l.insert(c("nfipuveun"), prod.uCom);
        // Quantity, total and discount add up across merged lines, while the columns set with
        // insert keep the last line's value.
        soma(l, "nfiqtde", dec(prod.qCom));
        soma(l, "nfivt", dec(prod.vProd));
        soma(l, "nfivdesc", dec(prod.vDesc));
        l.insert(c("nfigtcfopcod"), cfopEntrada(Empresa, m_nota->fornecedor, prod.CFOP));
        if (!simples) {
            l.insert(c("nfigtcst"), OrigemMercadoriaToStr(icms.orig) + CSTIcmsToStr(icms.CST));
            switch (icms.CST) {
            // For these CSTs the rate and base are zero, and the whole accumulated product total,
            // with no discount taken off, counts as exempt.
            case cst40:
            case cst41:
            case cst50:
                l.insert(c("nfialiqicms"), v(Decimal()));
                l.insert(c("nfivbcicms"), v(Decimal()));
                l.insert(c("nfivisento"), l.value(c("nfivt")));
                break;
            // Only the retained base and value accumulate, and nothing counts as exempt.
            case cst60:
                l.insert(c("nfialiqicms"), v(Decimal()));
                l.insert(c("nfivbcicms"), v(Decimal()));
                soma(l, "nfivbcicmsret", dec(icms.vBCSTRet));
                soma(l, "nfivret", dec(icms.vICMSSTRet));
                l.insert(c("nfivisento"), v(Decimal()));
                break;
            case cst00:
            case cst10:
            case cst20:
            case cst30:
            case cst45:
            case cst51:
            case cst70:
            case cst80:
            case cst81:
            case cst90:
                // With a pauta base these columns are left untouched, and nfivoutros is then
                // computed from whatever base the row already holds.
                if (icms.modBC == dbiPauta)
                    break;
                l.insert(c("nfialiqicms"), v(dec(icms.pICMS)));
                soma(l, "nfivbcicms", dec(icms.vBC));
                l.insert(c("nfivisento"), v(Decimal()));
                soma(l, "nfivbcicmsret", dec(icms.vBCST));
                l.insert(c("nfigtaliqicmsret"), v(dec(icms.pICMSST)));
                soma(l, "nfivret", dec(icms.vICMSST));
                break;
            default:
                break;
            }
            // Other amount = total − discount − ICMS base. For example, 100 − 5 − 80 = 15, and for
            // the exempt CSTs it is 100 − 5 − 0 = 95.
            l.insert(c("nfivoutros"), v(valor(l, "nfivt") - valor(l, "nfivdesc") - valor(l, "nfivbcicms")));
            const char *colunasGT[] = {"nfigtpauta", "nfigtpautaret", "nfigtpercrbcicms", "nfigtpercrbcicmsret",
                                       "nfigtaliqiva"};
            // The first five GT columns are copied as they are, in the order of colunasGT.
            for (int k = 0; k < 5; ++k)
                l.insert(c(colunasGT[k]), gtValor(k));
            // The ST rate falls back to GT's sixth column when it is unset or zero after the
            // line's CST handling.
            if (valor(l, "nfigtaliqicmsret").isZero())
                l.insert(c("nfigtaliqicmsret"), gtValor(5));
        } else {
            l.insert(c("nfigtcsosncod"), CSOSNToStr(icms.CSOSN).toInt());
            l.insert(c("nfipcredsn"), v(dec(icms.pCredSN)));
            l.insert(c("nfivcredicmssn"), v(dec(icms.vCredICMSSN)));
            l.insert(c("nfialiqicms"), v(dec(icms.pICMS)));
            soma(l, "nfivbcicms", dec(icms.vBC));
            l.insert(c("nfivisento"), v(Decimal()));
        }
        l.insert(c("nfiipi_cst"), CSTIPIToStr(det.imposto.IPI.CST));
        l.insert(c("nfipercipi"), v(dec(det.imposto.IPI.pIPI)));
        l.insert(c("nfivipi"), v(dec(det.imposto.IPI.vIPI)));
        // PIS and COFINS both take the entry CST mapped from the PIS CST, and both credit
        // percentages start at zero.
        const QString situacao = cstPisEntrada(Empresa, m_nota->fornecedor, CSTPisToStr(det.imposto.PIS.CST));
        l.insert(c("nfipis_cst"), situacao);
        l.insert(c("nfipis_aliqvalor"), v(dec(det.imposto.PIS.pPIS)));
        l.insert(c("nfipis_percred"), v(Decimal()));
        soma(l, "nfipis", dec(det.imposto.PIS.vPIS));
        l.insert(c("nficofins_cst"), situacao);
        l.insert(c("nficofins_aliqvalor"), v(dec(det.imposto.COFINS.pCOFINS)));
        l.insert(c("nficofins_percred"), v(Decimal()));
        soma(l, "nficofins", dec(det.imposto.COFINS.vCOFINS));
    }

    // The totals of the copy.
    const TICMSTot &t = nfe.total.ICMSTot;
    // These totals come from the note's ICMSTot, not from the item rows.
    const struct {
        const char *coluna;
        const kv::DecimalFixo &valor;
    } totais[] = {{"nfbcicms", t.vBC},    {"nfvicms", t.vICMS}, {"nfbcicmssub", t.vBCST}, {"nfvicmssub", t.vST},
                  {"nfvp", t.vProd},      {"nfvf", t.vFrete},   {"nfvs", t.vSeg},         {"nfvipi", t.vIPI},
                  {"nfvodesc", t.vDesc},  {"nfvodesp", t.vOutro}, {"nfvc", t.vNF}};
    for (const auto &x : totais)
        XMLNota.insert(c(x.coluna), v(dec(x.valor)));
    // Only the exempt and other totals are summed from the copy's rows.
    Decimal isento, outros;
    for (const QVariantMap &l : XMLItens) {
        isento += valor(l, "nfivisento");
        outros += valor(l, "nfivoutros");
    }
    XMLNota.insert(c("nfvisento"), v(isento));
    XMLNota.insert(c("nfvoutros"), v(outros));
    preencheParcelasXML(d);
}

void CapturaXMLPedido::preencheParcelasXML(const Destino &d)
{
    TNFe &nfe = m_nota->nfe();
    // This is the supplier's collection type. Without one, without duplicates in the note, or
    // without an instalment dataset, the entry's instalments stay as they are.
    const int cobranca = RetornaValor(QStringLiteral("select fortccod from forn where forparcod =:0"),
                                      d.nota->FieldByName(QStringLiteral("nfparcod"))->AsInteger())
                             .toInt();
    if (cobranca < 1 || nfe.cobr.dup.Count() == 0 || !d.parcelas)
        return;
    // The note's instalments replace those of the order's plan: appended
    // after them they shared numbers and could exceed the total.
    TDataSet &parcelas = *d.parcelas;
    while (!parcelas.IsEmpty())
        parcelas.Delete();
    for (int i = 0; i < nfe.cobr.dup.Count(); ++i) {
        const TDupCollectionItem &dup = *nfe.cobr.dup[i];
        parcelas.Append();
        parcelas.FieldByName(QStringLiteral("nfpgnfempparcod"))->SetAsInteger(Empresa);
        parcelas.FieldByName(QStringLiteral("nfpgnfparcod"))->SetValue(d.nota->FieldByName(QStringLiteral("nfparcod"))->Value());
        // Instalments are numbered from 1 in the note's order and use the supplier's collection
        // type.
        parcelas.FieldByName(QStringLiteral("nfpgcod"))->SetAsInteger(i + 1);
        parcelas.FieldByName(QStringLiteral("nfpgtccod"))->SetAsInteger(cobranca);
        parcelas.FieldByName(QStringLiteral("nfpgv"))->SetAsDecimal(dec(dup.vDup));
        parcelas.FieldByName(QStringLiteral("nfpgdvenc"))->SetAsDate(dup.dVenc.date());
        parcelas.Post();
    }
}

void CapturaXMLPedido::ConfrontaNotaPedido(const Destino &d)
{
    const QString preto = c("black");
    adiciona(QStringLiteral("<br>"));
    adiciona(DivHTML(QStringLiteral("CONFRONTANDO NOTA COM PEDIDO DE COMPRA: "), true, preto));
    // With criticisms, only the heading is reported and nothing in the entry changes.
    if (Criticas != 0)
        return;
    TDataSet &nf = *d.nota;
    // The header's key and authorisation columns are overwritten with the note's values without a
    // report; only the totals further down are confronted.
    for (const char *k : {"nfempparcod", "nfparcod", "nfnum", "nfserie", "nfdemi", "nfdsai", "nfnfechave",
                          "nfs_ws_retorno_infprot_nprot", "nfs_ws_retorno_infprot_dhrecbto", "nfs_ws_retorno_infprot_msg",
                          "nfs_ws_retorno_infprot_tpamb", "nfs_ws_retorno_infprot_veraplic",
                          "nfs_ws_retorno_infprot_digval", "nfs_ws_retorno_infprot_cstat"})
        nf.FieldByName(c(k))->SetValue(XMLNota.value(c(k)));

    // Each difference reported; the entry takes the note's value.
    const auto confronta = [&](TDataSet &ds, const char *coluna, const QVariant &xml) {
        TField *f = ds.FieldByName(c(coluna));
        // A null field compares as empty, so an empty entry against a zero in the note is reported
        // as a difference.
        const QVariant entrada = f->IsNull() ? QVariant() : f->Value();
        if (!iguais(entrada, xml))
            adiciona(LinhaDivergenciaHTML(RotuloConfronto(c(coluna)), textoValor(entrada), textoValor(xml),
                                          QStringLiteral("advertencia")));
        // The note's value is written even when the two are equal.
        f->SetValue(xml);
    };

    adiciona(LinhaHorizontalHTML());
    adiciona(QStringLiteral("CONFRONTANDO ITENS DA NOTA"));
    adiciona(LinhaHorizontalHTML());
    TDataSet &itens = *d.itens;
    static const char *const colunas[] = {
        "nfipuvemult", "nfipuveun", "nfiqtde", "nfivt", "nfivendor", "nfivdesc", "nfigtcfopcod", "nfigtcst",
        "nfialiqicms", "nfivbcicms", "nfivisento", "nfivbcicmsret", "nfigtaliqicmsret", "nfivret", "nfivoutros",
        "nfigtpauta", "nfigtpautaret", "nfigtpercrbcicms", "nfigtpercrbcicmsret", "nfigtaliqiva", "nfigtcsosncod",
        "nfivipi", "nfipis_cst", "nfipis_aliqvalor", "nfipis_percred", "nfipis", "nficofins_cst", "nficofins_aliqvalor",
        "nficofins_percred", "nficofins"};
    for (itens.First(); !itens.Eof(); itens.Next()) {
        passo();
        const int produto = itens.FieldByName(QStringLiteral("nfipprocod"))->AsInteger();
        const int embalagem = itens.FieldByName(QStringLiteral("nfipuvessegcod"))->AsInteger();
        const QString descricao =
            RetornaValor(QStringLiteral("select cast(segdes||' '||marcasdes||' '||ssegdes as varchar(254)) from seg join "
                                        "pro on procod = :0 and segcod=prosegcod join marcas on marcascod=promarcascod "
                                        "join sseg on ssegcod = :1"),
                         QVariantList{produto, embalagem})
                .toString()
                .trimmed();
        adiciona(TabelaHTML(QStringLiteral("<tr>") + CelulaHTML(QString::number(produto), 100)
                                + CelulaHTML(TextoHTML(descricao), 500)
                                + QStringLiteral("</tr>"),
                            false, 600));
        adiciona(TabelaHTML(QString(), false, 600));
        const QVariantMap *xml = nullptr;
        for (const QVariantMap &x : XMLItens)
            if (x.value(c("nfipprocod")).toInt() == produto && x.value(c("nfipuvessegcod")).toInt() == embalagem)
                xml = &x;
        // An entry item with no product-and-packaging match in the note is only listed; it keeps
        // its values and gets no order code.
        if (!xml)
            continue;
        itens.Edit();
        for (const char *k : {"nfinfempparcod", "nfinfparcod", "nfinfnum", "nfinfserie"})
            itens.FieldByName(c(k))->SetValue(xml->value(c(k)));
        // The item is tied to the order through Destino's pedido code.
        itens.FieldByName(QStringLiteral("nfippcod"))->SetAsInteger(d.pedido);
        // The unit price is total / quantity to 4 places, rounded half-even; a zero quantity gives
        // 0. For example, 100 / 3 = 33.3333.
        const auto unitario = [](const Decimal &total, const Decimal &qtde) {
            return qtde.isZero() ? Decimal() : total.divide(qtde, 4, Rounding::HalfEven);
        };
        const QString uEntrada = unitario(itens.FieldByName(QStringLiteral("nfivt"))->AsDecimal(),
                                          itens.FieldByName(QStringLiteral("nfiqtde"))->AsDecimal())
                                     .format(u"#,##0.0000");
        const QString uXML = unitario(valor(*xml, "nfivt"), valor(*xml, "nfiqtde")).format(u"#,##0.0000");
        // The unit prices are compared as formatted texts before the columns are overwritten. A
        // difference gets the "erro" class, while column differences get "advertencia".
        if (uEntrada != uXML)
            adiciona(LinhaDivergenciaHTML(QStringLiteral("Valor Unitário"), uEntrada, uXML, QStringLiteral("erro")));
        for (const char *k : colunas)
            confronta(itens, k, xml->value(c(k)));
        itens.Post();
    }
    adiciona(QStringLiteral("</table>"));

    adiciona(LinhaHorizontalHTML());
    adiciona(QStringLiteral("CONFRONTANDO TOTAIS DA NOTA"));
    adiciona(LinhaHorizontalHTML());
    adiciona(TabelaHTML(QString(), false, 650));
    // nfvisento and nfvoutros are sums of the copy's rows, and the other totals are the note's
    // own; each one ends with the note's value in the entry.
    for (const char *k : {"nfbcicms", "nfvicms", "nfbcicmssub", "nfvicmssub", "nfvp", "nfvf", "nfvs", "nfvipi", "nfvodesc",
                          "nfvoutros", "nfvc", "nfvisento", "nfvodesp"})
        confronta(nf, k, XMLNota.value(c(k)));
    adiciona(QStringLiteral("</table>"));
}

} // namespace kv
