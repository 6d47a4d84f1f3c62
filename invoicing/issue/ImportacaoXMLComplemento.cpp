/*
 * Reads one supplier NF-e file into an XMLComplemento for the complement of a base invoice, in two
 * passes. Checks run in order, and the first that fails logs a red line and returns with valido
 * false: a file the loader refuses or that holds no note, a number and series already stored for
 * the emitter's CNPJ, an emitter not registered as a supplier, or a recipient other than the
 * current company. Every product is then looked up under the supplier, and all misses are logged
 * before returning. Only then are the items, dates, the nfe row's protocol columns and the totals
 * filled, each product looked up again under the base invoice's partner.
 */
#include "invoicing/issue/ImportacaoXMLComplemento.h"

#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/DecimalFixo.h"
#include "dfe/nfe/ConversaoNFe.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TProcNFe.h"
#include "dfe/nfe/TRURoNFe.h"
#include "platform/db/Decimal.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

namespace kv {

namespace {

// The product of the supplier's code known under the base invoice; every
// value bound (the supplier's code comes from the file). :0 the base
// invoice, :1 the supplier's code, :2 the supplier, :3 the company.
const char *const kProdutoXML =
    "select procod,prodes, uvemult,fpemult,uveun,proncm, uvecod from pro join uve on uveprocod = procod and "
    "uvedispentr = 'S' join marcas on promarcascod = marcascod join fpe on fpeprocod = procod join nfi on nfinfcod = "
    ":0 and nfiprocod = procod and nfiuvecod = uvecod where fpecodproforn = :1 and fpeforparcod = :2 and "
    "fpeempparcod = :3 limit 1";

QVariant valorXML(const DecimalFixo &v)
{
    // Four decimals in the note, ten in the program.
    return Decimal::fromUnits(static_cast<__int128>(v.bruto()) * 1000000).toString();
}

// Left-aligned and filled with blanks to the width.
QString alinhaXML(const QString &texto, int largura)
{
    // The final true truncates a longer text to the width, so each log column keeps its place.
    return texto.leftJustified(largura, QLatin1Char(' '), true);
}

bool semDataXML(const QDateTime &dh)
{
    // A missing value or any day up to 30/12/1899 counts as no date at all.
    return !dh.isValid() || dh.date() <= QDate(1899, 12, 30);
}

QDateTime relogioXML(const QDateTime &dh)
{
    // Rebuilt from the date and time as written, so the file's offset does not shift the clock
    // time stored.
    return dh.isValid() ? QDateTime(dh.date(), dh.time()) : QDateTime();
}

} // namespace

XMLComplemento LeXMLComplemento(const QString &arquivo, int base, int parceiro)
{
    XMLComplemento r;
    const auto log = [&r](const QString &t, int tipo = 0) { r.log << LinhaXMLComplemento{t, tipo}; };
    // Separator line written after each product in the log.
    const QString traco(33, QLatin1Char('-'));
    TRURoNFe componente;
    TNotasFiscais &notas = componente.NotasFiscais();
    notas.Clear();
    try {
        notas.LoadFromFile(arquivo);
    } catch (const Exception &e) {
        // A file the loader refuses (a type declaration, too large, not
        // XML) ends in the log.
        notas.Clear();
        log(e.message(), 1);
        return r;
    } catch (const std::exception &e) {
        notas.Clear();
        log(QString::fromUtf8(e.what()), 1);
        return r;
    }
    if (notas.Count() == 0) {
        log(QStringLiteral("Arquivo XML desconhecido"), 1);
        return r;
    }
    // Only the first note the file holds is read.
    const TNFe &nfe = notas[0].NFe();
    const QString emitente = SoDigitos(nfe.emit_.CNPJCPF);
    // The duplicate test matches the emitter by CNPJ digits, number and series, and ignores rows
    // with status 'EX'.
    if (ExisteRegistro(QStringLiteral("select nfnum from nf join par on nfparcod=parcod where parcnpjcpf=:0 and "
                                      "nfnum=:1 and nfserie=:2 and nfsta <> 'EX' "),
                       QVariantList{emitente, nfe.ide.nNF, QString::number(nfe.ide.serie)})) {
        log(QStringLiteral("! NOTA: ") + QString::number(nfe.ide.nNF)
                + QStringLiteral(" JÁ CADASTRADA NA BASE DE DADOS."),
            1);
        return r;
    }
    // An emitter with no supplier row yields a null value, which toInt makes 0 and the next test
    // refuses.
    const int fornecedor =
        RetornaValor(QStringLiteral("select parcod from par join forn on parcod=forparcod where parcnpjcpf =:0"),
                     emitente)
            .toInt();
    if (fornecedor <= 0) {
        log(QStringLiteral("! Fornecedor: ") + nfe.emit_.CNPJCPF + QStringLiteral(" - ") + nfe.emit_.xNome
                + QStringLiteral(" não encontrado."),
            1);
        return r;
    }
    const QVariantList empresa =
        RetornaValor(QStringLiteral("select parcnpjcpf,pardes from par where parcod = :0"), CodigoEmpresa).toList();
    // Both sides are reduced to digits, so a CNPJ written with or without its punctuation still
    // matches.
    if (SoDigitos(nfe.dest.CNPJCPF) != SoDigitos(empresa.value(0).toString())) {
        log(QStringLiteral("Este XML não está destinada à esta empresa.\r\nDestinatário no XML:") + nfe.dest.CNPJCPF
                + QStringLiteral(" - ") + nfe.dest.xNome + QStringLiteral("\r\nEmpresa Logada :    ")
                + empresa.value(0).toString() + QStringLiteral(" - ") + empresa.value(1).toString(),
            1);
        return r;
    }
    log(QStringLiteral("1-NF: ") + QString::number(nfe.ide.nNF) + QLatin1Char('-')
        + nfe.ide.dhEmi.toString(QStringLiteral("dd/MM/yyyy")));
    log(QStringLiteral("Validando Produtos"));
    bool valido = true;
    // The loop does not stop at the first unknown product, so the log lists every one of them
    // before the return below.
    for (int i = 0; i < nfe.det.Count(); ++i) {
        const TProd &prod = nfe.det[i]->prod;
        const QString cProd = prod.cProd.trimmed();
        // Looked up under the supplier taken from the file's emitter, not under the base invoice's
        // partner.
        const auto p = AbreConsulta(QString::fromLatin1(kProdutoXML),
                                    QVariantList{base, cProd, fornecedor, CodigoEmpresa});
        if (p->IsEmpty()) {
            valido = false;
            log(QStringLiteral("NAO CADASTRADO - ") + alinhaXML(cProd, 8) + QStringLiteral(" - ")
                    + alinhaXML(prod.xProd.left(55), 55),
                1);
            log(traco, 1);
            continue;
        }
        log(alinhaXML(QStringLiteral("Ok"), 14) + QStringLiteral(" - ") + alinhaXML(cProd, 8) + QStringLiteral(" - ")
                + alinhaXML(prod.xProd.left(55), 55),
            3);
        log(alinhaXML(QStringLiteral("Kelvora"), 11) + QStringLiteral(" - ")
                + alinhaXML(p->FieldByName(QStringLiteral("procod"))->AsString(), 8) + QStringLiteral(" - ")
                + alinhaXML(p->FieldByName(QStringLiteral("prodes"))->AsString().left(55), 55),
            3);
        log(traco, 3);
    }
    // One unknown product is enough to leave valido false; no item is built.
    if (!valido)
        return r;

    log(QStringLiteral("+---------------------------+"));
    log(QStringLiteral("Inserindo nota"));
    // A Simples Nacional emitter fills the CSOSN and credit columns instead of the ICMS rate, base
    // and value.
    const bool simples = nfe.emit_.CRT == crtSimplesNacional;
    for (int i = 0; i < nfe.det.Count(); ++i) {
        const TDetCollectionItem &det = *nfe.det[i];
        const TICMS &icms = det.imposto.ICMS;
        // Under the base invoice's partner: a product known only under the
        // XML's supplier finds no row to fill.
        const auto p = AbreConsulta(QString::fromLatin1(kProdutoXML),
                                    QVariantList{base, det.prod.cProd.trimmed(), parceiro, CodigoEmpresa});
        // Unlike the first pass, a miss here raises instead of logging, and nothing built so far
        // is returned.
        if (p->IsEmpty())
            throw Exception(QStringLiteral("Produto ") + det.prod.cProd.trimmed()
                            + QStringLiteral(" não encontrado na nota base para o parceiro da nota."));
        ItemXMLComplemento it;
        it.produto = p->FieldByName(QStringLiteral("procod"))->AsInteger();
        it.embalagem = p->FieldByName(QStringLiteral("uvecod"))->AsInteger();
        // define overwrites the column, soma adds to what the row already holds.
        it.define[QStringLiteral("nfipercredbcicms")] = valorXML(icms.pRedBC);
        it.define[QStringLiteral("nfipercredbcicmsst")] = valorXML(icms.pRedBCST);
        if (!simples) {
            // With CST 40 the product's value is added to the exempt amount; any other CST sets
            // the exempt amount to 0.
            if (icms.CST == cst40)
                it.soma[QStringLiteral("nfivlisento")] = valorXML(det.prod.vProd);
            else
                it.define[QStringLiteral("nfivlisento")] = QStringLiteral("0");
            it.define[QStringLiteral("nfialiqicms")] = valorXML(icms.pICMS);
            it.soma[QStringLiteral("nfibcicms")] = valorXML(icms.vBC);
            it.soma[QStringLiteral("nfivlicms")] = valorXML(icms.vICMS);
        } else {
            // The CSOSN's text form is stored as its number.
            it.define[QStringLiteral("nficsosncod")] = dfCSOSNIcmsToStr(icms.CSOSN).toInt();
            it.define[QStringLiteral("nfialiqcredsn")] = valorXML(icms.pCredSN);
            it.define[QStringLiteral("nfivlcredicmssn")] = valorXML(icms.vCredICMSSN);
            it.define[QStringLiteral("nfivlisento")] = QStringLiteral("0");
        }
        // The ST columns are touched only when the note's ST rate is positive; otherwise the row
        // keeps its own.
        if (icms.pICMSST.bruto() > 0) {
            it.soma[QStringLiteral("nfibcicmsst")] = valorXML(icms.vBCST);
            it.define[QStringLiteral("nfialiqicmsst")] = valorXML(icms.pICMSST);
            it.soma[QStringLiteral("nfivlicmsst")] = valorXML(icms.vICMSST);
        }
        it.define[QStringLiteral("nfialiqipi")] = valorXML(det.imposto.IPI.pIPI);
        it.soma[QStringLiteral("nfivlipi")] = valorXML(det.imposto.IPI.vIPI);
        r.itens << it;
    }
    r.numero = nfe.ide.nNF;
    r.serie = QString::number(nfe.ide.serie);
    r.emissao = relogioXML(nfe.ide.dhEmi);
    // A note without a departure date takes its emission date as the departure.
    r.saida = semDataXML(nfe.ide.dhSaiEnt) ? r.emissao : relogioXML(nfe.ide.dhSaiEnt);
    const TProcNFe &prot = nfe.procNFe;
    r.nfe[QStringLiteral("nfechave")] = nfe.infNFe.Id;
    r.nfe[QStringLiteral("nfe_infprot_nprot")] = prot.nProt;
    // A protocol without a receipt date is written as 30/12/1899 00:00:00.
    r.nfe[QStringLiteral("nfe_infprot_dhrecbto")] =
        (prot.dhRecbto.isValid() ? relogioXML(prot.dhRecbto) : QDateTime(QDate(1899, 12, 30), QTime(0, 0)))
            .toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    r.nfe[QStringLiteral("nfe_infprot_msg")] = prot.xMotivo;
    r.nfe[QStringLiteral("nfe_infprot_tpamb")] = dfTpAmbToStr(prot.tpAmb);
    r.nfe[QStringLiteral("nfe_infprot_veraplic")] = prot.verAplic;
    r.nfe[QStringLiteral("nfe_infprot_digval")] = prot.digVal;
    r.nfe[QStringLiteral("nfe_infprot_cstat")] = QString::number(prot.cStat);
    const TICMSTot &t = nfe.total.ICMSTot;
    r.totais = {{QStringLiteral("nfvl"), valorXML(t.vNF)},         {QStringLiteral("nfvlpro"), valorXML(t.vProd)},
                {QStringLiteral("nfbcicms"), valorXML(t.vBC)},     {QStringLiteral("nfvlicms"), valorXML(t.vICMS)},
                {QStringLiteral("nfbcicmsst"), valorXML(t.vBCST)}, {QStringLiteral("nfvlicmsst"), valorXML(t.vST)},
                {QStringLiteral("nfvlipi"), valorXML(t.vIPI)},     {QStringLiteral("nfvlfrete"), valorXML(t.vFrete)},
                {QStringLiteral("nfvlseguro"), valorXML(t.vSeg)},  {QStringLiteral("nfvldesc"), valorXML(t.vDesc)},
                {QStringLiteral("nfvloutrasdesp"), valorXML(t.vOutro)}};
    // Reached only after every check and every item passed.
    r.valido = true;
    return r;
}

} // namespace kv
