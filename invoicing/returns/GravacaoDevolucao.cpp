/*
 * Records a customer's return of a sale and cancels it. GravaDevolucao validates the return
 * against the sale and both operations, then reads and values every returned line from the sale's
 * items before taking any lock. After that it adds the credit to the sale, locks batches, stock
 * and numbering, gets the number, and writes the invoice row, each line with its stock entries and
 * batch rows, the NF-e row and the batch ledger. CancelaDevolucao locks the sale and then the
 * return in the same order, marks the return "EX", takes back the exact credit given, and posts
 * the mirror-image stock exits. Each Recusa* helper returns an empty string when its check passes,
 * or the message the save throws as Exception.
 */
#include "invoicing/returns/GravacaoDevolucao.h"

#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "dfe/nfe/issuing/RotinasNFe.h"
#include "invoicing/cancellation/RotinasNotaFiscal.h"
#include "invoicing/records/DocumentoOrigem.h"
#include "invoicing/records/InsereLinha.h"
#include "invoicing/returns/RateioDevolucao.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QStringList>
#include <QVariantList>

#include <vector>

namespace kv {

namespace {

// The history text on every stock movement of a saved return; the next constant is the one its
// cancellation writes.
const QString kHistoricoEntrada = QStringLiteral("LANCAMENTO DE DEVOLUÇÃO DE CLIENTE SEM DOC CLIENTE");
const QString kHistoricoCancelamento = QStringLiteral("CANCELAMENTO DE DEVOLUÇÃO DE CLIENTE SEM DOC CLIENTE");

// Reads a column as Decimal, giving zero when the column is null or FindField does not find it, so
// optional amounts can be added and scaled without checks.
Decimal campo(TQuery &q, const QString &nome)
{
    TField *f = q.FindField(nome);
    return f && !f->IsNull() ? f->AsDecimal() : Decimal();
}

// Unlike campo, this goes through FieldByName, so the column must be in the query.
QString textoDevolucao(TQuery &q, const char *nome)
{
    return q.FieldByName(QLatin1String(nome))->AsString();
}

// Keeps SQL null as an invalid QVariant, so nullable references such as the sale's representative
// are copied as null, not as zero.
QVariant inteiroOuNuloDevolucao(TQuery &q, const char *nome)
{
    TField *f = q.FieldByName(QLatin1String(nome));
    return f->IsNull() ? QVariant() : QVariant(f->AsInteger());
}

// Decimals are bound as their text, so the database receives the exact digits of each amount.
QVariant decimalDevolucao(const Decimal &d)
{
    return d.toString();
}

} // namespace

// The origin label carried by every movement of a return and of its cancellation.
QString OrigemDevolucaoCliente()
{
    return QStringLiteral("DEVOLUÇÃO DE CLIENTE [v26.01.09.01]");
}

// Checks a typed NF-e key against the typed number and series: the first failing check gives the
// message, and a key that passes gives an empty string.
QString RecusaChaveDevolucao(const QString &chave, int numero, const QString &serie)
{
    if (!ValidaChaveNFe(chave))
        return QStringLiteral("Chave da nota fiscal de devolução inválida.");
    // The number is the 9 digits from offset 25 of the key, compared as an integer: "000001234"
    // there matches a typed 1234.
    const int numeroChave = chave.mid(25, 9).toInt();
    if (numeroChave != numero)
        return QStringLiteral("Número de Nota na chave diferente do número de nota informado.\r\nNúmero da Nota na chave  :")
               + QString::number(numeroChave) + QStringLiteral("\r\nNúmero da Nota informado :") + QString::number(numero);
    // The series passes through toInt and back, so leading zeros drop: "001" becomes "1". It is
    // then compared as text, so a series typed as "001" is refused.
    const QString serieChave = QString::number(chave.mid(22, 3).toInt());
    if (serieChave != serie)
        return QStringLiteral("Série da Nota na chave diferente da série informada.\r\nSérie na chave  :") + serieChave
               + QStringLiteral("\r\nSérie informada :") + serie;
    return {};
}

// Refuses only when the sale's operation status, taken from its first two characters and trimmed,
// is "G" and the return operation's is not. Every other pairing passes, including an unknown sale
// or operation, whose status reads as empty.
QString RecusaOperacaoDevolucao(int venda, int operacao)
{
    const QVariantList s = RetornaValor(QStringLiteral("select (select substr(opnfsta,1,2) from nf join opnf on opnfcod = "
                                                       "nfopnfcod where nfcod = :0), (select substr(opnfsta,1,2) from "
                                                       "opnf where opnfcod = :1)"),
                                        QVariantList{venda, operacao})
                               .toList();
    if (s.value(0).toString().trimmed() == QLatin1String("G") && s.value(1).toString().trimmed() != QLatin1String("G"))
        return QStringLiteral("Esta operação não é compatível com a devolução parcial.");
    return {};
}

// Items with no batches are skipped. For each other item, the batch quantities and damaged
// quantities must add up exactly to the item's. The first item that differs gives the message
// naming its product code: for example, batches of 2 and 1.5 against an item of 4 show 3.5 and 4.
QString RecusaLotesDevolucao(const Devolucao &d)
{
    // Numbers as the user would type them: no trailing zeros.
    const auto numero = [](const Decimal &x) { return QString::number(x.toString().toDouble(), 'g', 15); };
    for (const ItemDevolvido &i : d.itens) {
        if (i.lotes.isEmpty())
            continue;
        Decimal qtde, avaria;
        for (const LoteDevolvido &l : i.lotes) {
            qtde += l.qtde;
            avaria += l.avaria;
        }
        const QString produto = QString::number(i.produto);
        if (qtde != i.qtde)
            return QStringLiteral(" A quantitdade devolvida do produto está inferior às somas das quantidades "
                                  "devolvidas nos lotes. \r\n Produto : ")
                   + produto + QStringLiteral("\r\n Quantidade devolvida calculada nos lotes  : ") + numero(qtde)
                   + QStringLiteral("\r\n Quantidade devolvida no item : ") + numero(i.qtde);
        if (avaria != i.avaria)
            return QStringLiteral(" A quantitdade devolvida pendente do produto está inferior às somas das quantidades "
                                  "devolvidas pendentes nos lotes. \r\n Produto : ")
                   + produto + QStringLiteral("\r\n Quantidade devolvida pendente calculada nos lotes  : ")
                   + numero(avaria) + QStringLiteral("\r\n Quantidade devolvida pendente no item : ")
                   + numero(i.avaria);
    }
    return {};
}

// True when an invoice already has this company, number, series and partner. A missing row reads
// as 0 and so gives false.
bool NotaDevolucaoCadastrada(int empresa, int numero, const QString &serie, int parceiro)
{
    return RetornaValor(QStringLiteral("select nfcod from nf where nfempparcod =:0 and nfnum = :1 and nfserie =:2 and "
                                        "nfparcod =:3"),
                        QVariantList{empresa, numero, serie, parceiro})
               .toInt()
           > 0;
}

// The whole save runs inside GravaNaTransacao, so every refusal below is thrown from within the
// transaction that holds its writes.
DevolucaoGravada GravaDevolucao(const Devolucao &d)
{
    DevolucaoGravada r;
    GravaNaTransacao([&] {
        // The sale's row first, required live and covering every quantity:
        // a second return of the same sale, or the sale's cancellation,
        // waits here and then sees what this one did.
        QList<QuantidadeDerivada> devolvidas;
        for (const ItemDevolvido &i : d.itens)
            devolvidas << QuantidadeDerivada{i.produto, i.embalagem, i.qtde};
        ExigeOrigemViva(d.venda, DocumentoDerivado::DevolucaoCliente, devolvidas);
        // The sale is read after ExigeOrigemViva has locked its row, together with its operation's
        // kind and status.
        const auto venda = AbreConsulta(QStringLiteral("select nf.*, opnfesp, opnfsta from nf join opnf on opnfcod = "
                                                       "nfopnfcod where nfcod = :0"),
                                        d.venda);
        // A null emission type reads as "P" and a null pending-stock flag as "N", so only an
        // explicit "T" or "S" changes the behaviour below.
        const auto operacao = AbreConsulta(
            QStringLiteral("select opnfsta, opnfesp, coalesce(opnftipoemissaonf,'P') as emissao, "
                           "coalesce(opnfestpend,'N') as estpend from opnf where opnfcod = :0"),
            d.operacao);
        // An empty result means the code matches no operation.
        if (operacao->IsEmpty())
            throw Exception(QStringLiteral("Informe a operação da nota fiscal de devolução."));
        const QString statusOperacao = textoDevolucao(*operacao, "opnfsta").left(2);
        // With third-party emission the customer issues the invoice, so its number, series and key
        // come from the user instead of the numbering.
        const bool terceiros = textoDevolucao(*operacao, "emissao") == QLatin1String("T");
        // Both the operation's pending-stock flag and the return reason's flag must be "S". When
        // they are, each line's whole quantity goes to pending stock (see avaria below), whatever
        // was typed as damaged.
        const bool trataAvaria =
            textoDevolucao(*operacao, "estpend") == QLatin1String("S")
            && RetornaValor(QStringLiteral("select tdvnf_trataavaria from tdvnf where tdvnf_id = :0"), d.motivo).toString()
                   == QLatin1String("S");

        // Total: every item of the sale comes back whole, to the last decimal.
        bool total = false;
        // Lines with zero or negative quantity take no part in the return. algum records that at
        // least one line remains.
        bool algum = false;
        // inteiros counts lines returned whole, meaning the typed quantity equals the sold one for
        // that product and packaging.
        int inteiros = 0;
        std::vector<int> produtos;
        for (const ItemDevolvido &i : d.itens) {
            if (i.qtde <= Decimal())
                continue;
            algum = true;
            produtos.push_back(i.produto);
            Decimal vendida;
            Decimal::fromVariant(RetornaValor(QStringLiteral("select nfiqtde from nfi where nfinfcod = :0 and nfiprocod = "
                                                             ":1 and nfiuvecod = :2"),
                                              QVariantList{d.venda, i.produto, i.embalagem}),
                                 &vendida);
            if (i.qtde == vendida)
                ++inteiros;
        }
        // Total only when every line of the sale was counted whole: a sale of 3 lines with all 3
        // returned whole is total, and with 2 returned it is not.
        total = inteiros == RetornaValor(QStringLiteral("select count(*) from nfi where nfinfcod = :0"), d.venda).toInt();
        // The no-quantity refusal comes only after the loop has looked at every item.
        if (!algum)
            throw Exception(QStringLiteral("Informe a qtde devolvida do(s) produto(s)."));
        const QString recusaOperacao = RecusaOperacaoDevolucao(d.venda, d.operacao);
        if (!recusaOperacao.isEmpty())
            throw Exception(recusaOperacao);
        // SoDigitos keeps the digits of the typed key; the key checks and the NF-e row use this
        // form.
        const QString chave = SoDigitos(d.chave).trimmed();
        // A managerial sale comes back without a document of the authority.
        if (textoDevolucao(*venda, "opnfsta").left(2) != QLatin1String("G")) {
            if (terceiros && chave.isEmpty())
                throw Exception(QStringLiteral("Operação com emissão de terceiros deve ter uma chave informada."));
            // This check looks at the raw typed key, so any non-blank text refuses an own-emission
            // return, even text with no digits.
            if (!terceiros && !d.chave.trimmed().isEmpty())
                throw Exception(QStringLiteral("Operação com emissão própria não deve ter uma chave informada."));
            if (terceiros) {
                const QString recusa = RecusaChaveDevolucao(chave, d.numero, d.serie);
                if (!recusa.isEmpty())
                    throw Exception(recusa);
            }
        }
        const QString recusaLotes = RecusaLotesDevolucao(d);
        if (!recusaLotes.isEmpty())
            throw Exception(recusaLotes);
        // The company is the sale's, not the session's; stock, numbering locks and rows all use
        // it.
        const int empresa = venda->FieldByName(QStringLiteral("nfempparcod"))->AsInteger();
        const bool cupom = textoDevolucao(*venda, "opnfesp") == QLatin1String("CF");
        // A coupon sale ("CF") is returned with the company itself as partner; any other sale uses
        // its customer.
        const int parceiro = cupom ? empresa : venda->FieldByName(QStringLiteral("nfparcod"))->AsInteger();
        // Only third-party numbers can repeat an existing invoice, because own emission gets a
        // fresh number from f_seqnf.
        if (terceiros && NotaDevolucaoCadastrada(empresa, d.numero, d.serie, parceiro))
            throw Exception(QStringLiteral("Nota fiscal já cadastrada."));

        // Whether the sale's partner's city is in "DF"; ValoresItemDevolucao takes this when
        // valuing each line. The lookup always uses the sale's nfparcod, even for a coupon sale.
        const bool df = RetornaValor(QStringLiteral("select munufsigla from mun where muncod = (select parmuncod from par "
                                                    "where parcod = :0)"),
                                     venda->FieldByName(QStringLiteral("nfparcod"))->AsInteger())
                            .toString()
                        == QLatin1String("DF");
        // One server time for every row and date of the return, so they all agree.
        const QDateTime agora = DataHoraServidor();

        // Every line read and valued before anything is locked: under the
        // stock rows and the numbering only the writes are left.
        struct LinhaDevolvida {
            const ItemDevolvido *item;
            QStringList colunas;
            QVariantList valores;  // the return's key and number filled in once drawn
            QString uvedes, uveun;
            Decimal multiplicador, avaria;
        };
        std::vector<LinhaDevolvida> linhas;
        Decimal vl, vlpro, bcicms, vlicms, bcicmsst, vlicmsst, vlipi, vlisento, vloutros, vloutrasdesp, pesob, pesol, vol;
        // Line sequence numbers are given from 2 upward, in the order of the lines kept.
        int seq = 2;
        for (const ItemDevolvido &i : d.itens) {
            if (i.qtde <= Decimal())
                continue;
            // The sale's line for this product and packaging, with all its columns, supplies the
            // unit prices, rates and codes.
            const auto s = AbreConsulta(QStringLiteral("select * from nfi where nfinfcod = :0 and nfiprocod = :1 and "
                                                       "nfiuvecod = :2"),
                                        QVariantList{d.venda, i.produto, i.embalagem});
            const auto le = [&](const QString &c) { return campo(*s, c); };
            // The returned share of the line's amounts, as column name to value. Its keys are
            // later added as further nfi columns.
            const QMap<QString, Decimal> v = ValoresItemDevolucao(le, i.qtde, df);
            const Decimal avaria = trataAvaria ? i.qtde : i.avaria;
            // An empty ICMS CST on the sale line is written as "000".
            const QString cst = textoDevolucao(*s, "nficstcod").isEmpty() ? QStringLiteral("000") : textoDevolucao(*s, "nficstcod");
            // The return CSTs of the sale's IPI and PIS/COFINS CSTs, the
            // latter under the company's tax regime.
            const QString cstIpiVenda = textoDevolucao(*s, "nficstipicod");
            // The sale line's IPI CST is mapped to its return CST, with '99' when the mapping is
            // null. It stays null when the sale line had no IPI CST.
            const QVariant cstIpi =
                cstIpiVenda.isEmpty()
                    ? QVariant()
                    : QVariant(RetornaValor(QStringLiteral("select coalesce(cst_ipi_devol,'99') from cst_ipi where "
                                                           "cst_ipicod = :0"),
                                            cstIpiVenda)
                                   .toString());
            // The return PIS/COFINS CST is looked up under the tax regime of the session company
            // (CodigoEmpresa), not the sale's company. An empty answer is bound as null.
            const QString cstPisCofinsDevol =
                RetornaValor(QStringLiteral("select cstpiscofins_cstdevol from cstpiscofins join regtrib on regtribcod = "
                                            "cstpiscofins_regtribcod join emp on empregtribcod = regtribcod and empparcod "
                                            "= :0 where cstpiscofins_cod = :1"),
                             QVariantList{CodigoEmpresa, textoDevolucao(*s, "nficstpiscofinscod")})
                    .toString();
            const QVariant cstPisCofins = cstPisCofinsDevol.isEmpty() ? QVariant() : QVariant(cstPisCofinsDevol);
            LinhaDevolvida linha{&i, {}, {}, textoDevolucao(*s, "nfiuvedes"), textoDevolucao(*s, "nfiuveun"),
                                 le(QStringLiteral("nfiuvemult")), avaria};
            // colunas and valores are matched by position. Indexes 0, 3 and 4 (nfinfcod, nfinfnum,
            // nfinfserie) stay null until the number is known. Any column added here needs its
            // value at the same index.
            linha.colunas = QStringList{"nfinfcod", "nfinfempparcod", "nfinfparcod", "nfinfnum", "nfinfserie", "nfiprocod",
                                        "nfiuvecod", "nfiuvedes", "nfiuveun", "nfiuvemult", "nfiqtde", "nfivltabunit",
                                        "nfivlunit", "nfivlvensug", "nfialiqicms", "nfibasedebcred",
                                        "nficstcod", "nficbenef", "nficlasstribcod", "nfiqtdedevolpend",
                                        "nfiqtdedevolreprocesso", "nfiseq", "nficfopcod", "nficstipicod",
                                        "nficstpiscofinscod"};
            linha.valores = QVariantList{QVariant(), empresa, inteiroOuNuloDevolucao(*s, "nfinfparcod"), QVariant(),
                                         QVariant(), i.produto, i.embalagem, linha.uvedes, linha.uveun,
                                         decimalDevolucao(linha.multiplicador), decimalDevolucao(i.qtde), decimalDevolucao(le("nfivltabunit")), decimalDevolucao(le("nfivlunit")),
                                         decimalDevolucao(le("nfivlvensug")),
                                         decimalDevolucao(le("nfialiqicms")), decimalDevolucao(le("nfibasedebcred")), cst, textoDevolucao(*s, "nficbenef"),
                                         textoDevolucao(*s, "nficlasstribcod"), decimalDevolucao(avaria), decimalDevolucao(i.reprocesso), seq++,
                                         i.cfop > 0 ? QVariant(i.cfop) : QVariant(), cstIpi, cstPisCofins};
            // QMap iterates in key order, and each key and its value are appended together, so the
            // two lists stay aligned.
            for (auto it = v.cbegin(); it != v.cend(); ++it) {
                linha.colunas << it.key();
                linha.valores << decimalDevolucao(it.value());
            }

            const Decimal ivl = v.value(QStringLiteral("nfivl"));
            // The line's total is its value plus freight, insurance, ST, FCP ST, IPI and other
            // expenses, less discount. For example, 100 + 5 freight + 10 IPI − 3 discount adds
            // 112.
            vl += ivl + v.value(QStringLiteral("nfivlfrete")) + v.value(QStringLiteral("nfivlseguro"))
                  + v.value(QStringLiteral("nfivlicmsst")) + v.value(QStringLiteral("nfifcpvlqicmsst"))
                  + v.value(QStringLiteral("nfivlipi")) + v.value(QStringLiteral("nfivloutrasdesp"))
                  - v.value(QStringLiteral("nfivldesc"));
            vlpro += ivl;
            bcicms += v.value(QStringLiteral("nfibcicms"));
            vlicms += v.value(QStringLiteral("nfivlicms"));
            bcicmsst += v.value(QStringLiteral("nfibcicmsst"));
            vlicmsst += v.value(QStringLiteral("nfivlicmsst"));
            vlipi += v.value(QStringLiteral("nfivlipi"));
            vlisento += v.value(QStringLiteral("nfivlisento"));
            vloutros += v.value(QStringLiteral("nfivloutros"));
            vloutrasdesp += v.value(QStringLiteral("nfivloutrasdesp"));
            // The packaging's gross weight, net weight and volume, each per packaging.
            const QVariantList pesos = RetornaValor(QStringLiteral("select uvepesob, uvepesol, uvevol from uve where "
                                                                   "uveprocod = :0 and uvecod = :1"),
                                                    QVariantList{i.produto, i.embalagem})
                                           .toList();
            // Each figure is multiplied by the returned quantity: 2.5 kg gross × 4 packagings adds
            // 10 kg.
            const auto pd = [&](int k) {
                Decimal x;
                Decimal::fromVariant(pesos.value(k), &x);
                return x * i.qtde;
            };
            pesob += pd(0);
            pesol += pd(1);
            vol += pd(2);
            linhas.push_back(std::move(linha));
        }
        // The credit on the sale, whose row this save holds: a total return
        // gives back the sale's other expenses too. The return keeps what it
        // gave, which its cancellation takes back.
        const Decimal credito = total ? vl + campo(*venda, QStringLiteral("nfvloutrasdesp")) : vl;
        // Null credit on the sale counts as zero. The same amount is stored on the return as
        // nfvlcreddevoldado, so the cancellation can subtract exactly it.
        ExecutaSQL(QStringLiteral("update nf set nfvlcreddevol = coalesce(nfvlcreddevol,0) + :0 where nfcod = :1"),
                   QVariantList{decimalDevolucao(credito), d.venda});
        // The new invoice's key comes from the sequence before any stock lock; its number is only
        // drawn after the lock.
        r.nfcod = RetornaValor(QStringLiteral("select nextval ('nf_nfcod_seq')")).toInt();

        // Batches and stock rows of the products, then the numbering lock,
        // in the order of the invoicing run: a return and a server
        // invoicing of one product never wait for each other in a circle.
        TravaEstoqueNumeracao(empresa, produtos, !terceiros);
        QString tipoEmissao = QStringLiteral("T");
        if (terceiros) {
            r.nfnum = d.numero;
            r.nfserie = d.serie;
        } else {
            // f_seqnf answers company, layout, number and series. A company of zero or less means
            // no layout is tied to this operation.
            const QVariantList n = RetornaValor(QStringLiteral("select empresa,layout,numero,serie from f_seqnf(:0,:1) "),
                                                QVariantList{CodigoEmpresa, d.operacao})
                                       .toList();
            if (n.value(0).toInt() <= 0)
                throw Exception(QStringLiteral("Não foi encontrado um layout para esta operação ")
                                + QString::number(d.operacao) + QStringLiteral(" - ")
                                + RetornaValor(QStringLiteral("select opnfdes from opnf where opnfcod = :0"), d.operacao)
                                      .toString()
                                + QStringLiteral(" que esteja associado à empresa.\r\nContate o suporte técnico."));
            r.nfnum = n.value(2).toInt();
            r.nfserie = n.value(3).toString();
            tipoEmissao = QStringLiteral("P");
        }

        // The return row first, with its totals. The customer's number
        // typed at two workstations at once meets the invoices' natural
        // key: the second waits for the first and is then refused as the
        // check above would have refused it.
        try {
            // The header's freight, insurance and discount are written as zero; the lines' freight
            // and insurance are already inside vl, with their discount netted. The status is
            // copied from the sale.
            InsereLinha("nf",
                   {"nfcod", "nfempparcod", "nfparcod", "nfnum", "nfserie", "nfsta", "nfdtemi", "nfdtsai", "nfcadhorario",
                    "nfcadusuparcod", "nfopnfcod", "nfespecie", "nftipoemissao", "nfmodelo", "nftipofrete", "nfdevolnum",
                    "nfdevolserie", "nfdevolnfcod", "nfrcaparcod", "nfrcaauxparcod", "nfsupparcod", "nfpvcod", "nfmotparcod",
                    "nfmotivdevolnfcod", "nfobs", "nfvlfrete", "nfvlseguro", "nfvldesc", "nfvl", "nfvlpro", "nfbcicms",
                    "nfvlicms", "nfbcicmsst", "nfvlicmsst", "nfvlipi", "nfvlisento", "nfvloutros", "nfvloutrasdesp",
                    "nfpesobruto", "nfpesoliq", "nfvol", "nfvlcreddevoldado"},
                   {r.nfcod, empresa, parceiro, r.nfnum, r.nfserie, textoDevolucao(*venda, "nfsta"), agora.date(), agora.date(), agora,
                    CodigoUsuario, d.operacao, textoDevolucao(*operacao, "opnfesp"), tipoEmissao, QStringLiteral("55"),
                    inteiroOuNuloDevolucao(*venda, "nftipofrete"), venda->FieldByName(QStringLiteral("nfnum"))->AsInteger(),
                    textoDevolucao(*venda, "nfserie"), d.venda, inteiroOuNuloDevolucao(*venda, "nfrcaparcod"),
                    inteiroOuNuloDevolucao(*venda, "nfrcaauxparcod"), inteiroOuNuloDevolucao(*venda, "nfsupparcod"),
                    inteiroOuNuloDevolucao(*venda, "nfpvcod"), inteiroOuNuloDevolucao(*venda, "nfmotparcod"), d.motivo, d.observacao, 0, 0, 0,
                    decimalDevolucao(vl), decimalDevolucao(vlpro), decimalDevolucao(bcicms), decimalDevolucao(vlicms),
                    decimalDevolucao(bcicmsst), decimalDevolucao(vlicmsst), decimalDevolucao(vlipi), decimalDevolucao(vlisento),
                    decimalDevolucao(vloutros), decimalDevolucao(vloutrasdesp), decimalDevolucao(pesob), decimalDevolucao(pesol),
                    decimalDevolucao(vol), decimalDevolucao(credito)});
        } catch (const EDBEngineError &e) {
            // SQLSTATE 23505 is PostgreSQL's unique violation. Only for a third-party return is it
            // turned into the duplicate-invoice message; any other error is rethrown unchanged.
            if (terceiros && e.SqlState() == QLatin1String("23505"))
                throw Exception(QStringLiteral("Nota fiscal já cadastrada."));
            throw;
        }

        for (LinhaDevolvida &linha : linhas) {
            const ItemDevolvido &i = *linha.item;
            // The placeholders left in each line are filled now that the return's key, number and
            // series are known.
            linha.valores[0] = r.nfcod;
            linha.valores[3] = r.nfnum;
            linha.valores[4] = r.nfserie;
            InsereLinha("nfi", linha.colunas, linha.valores);

            // The goods come back: normal stock, then the damaged and
            // reprocessing shares.
            const QVariantList mov{empresa, i.produto, i.embalagem, linha.uvedes, linha.uveun,
                                   decimalDevolucao(linha.multiplicador), QStringLiteral("E"), statusOperacao, decimalDevolucao(i.qtde),
                                   OrigemDevolucaoCliente(), kHistoricoEntrada, r.nfnum, CodigoUsuario};
            // The full stock movement takes the 13 common values plus partner, operation, movement
            // text and the return's key.
            ExecutaSQL(QStringLiteral("select f_insert_estmv(:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,:10,:11,:12,:13,:14,:15,:16)"),
                       QVariantList(mov) << parceiro << d.operacao << QStringLiteral("DEVOLUCAO CLIENTE") << r.nfcod);
            // Posts a share to the given ledger function with only the 13 common values, replacing
            // the quantity. Shares of zero or less post nothing.
            const auto parte = [&](const char *funcao, const Decimal &q) {
                if (q <= Decimal())
                    return;
                QVariantList p = mov;
                p[8] = decimalDevolucao(q);
                ExecutaSQL(QStringLiteral("select %1(:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,:10,:11,:12)").arg(QLatin1String(funcao)),
                           p);
            };
            // linha.avaria is the whole quantity when trataAvaria is set, and the typed damaged
            // quantity otherwise.
            parte("f_insert_estpendmv", linha.avaria);
            parte("f_insert_estreprocessomv", i.reprocesso);

            // Each batch row is copied from the sale's batch row for the same product, packaging
            // and batch, taking one row with limit 1. When the sale has no such row, nothing is
            // inserted. nfiloteuvenf is "V" when the batch's packaging multiplier differs from its
            // own, and "P" otherwise.
            for (const LoteDevolvido &l : i.lotes) {
                if (l.qtde <= Decimal())
                    continue;
                ExecutaSQL(QStringLiteral(
                               "insert into nfilote (nfilotenfempparcod, nfilotenfparcod, nfilotenfnum, nfilotenfserie, "
                               "nfilotenfcod, nfiloteprocod, nfiloteuvecod, nfiloteuvedes, nfiloteuveun, nfiloteuvemult, "
                               "nfilotelotecod, nfiloteqtde, nfiloteqtdedevolpend, nfilotepuvecod, nfilotepuvedes, "
                               "nfilotepuveun, nfilotepuvemult, nfiloteuvenf, nfilotecadusuparcod, nfilotecadhorario) "
                               "select :0, :1, :2, :3, :4, nfiloteprocod, nfiloteuvecod, nfiloteuvedes, nfiloteuveun, "
                               "cast(:5 as numeric), nfilotelotecod, :6, :7, nfilotepuvecod, nfilotepuvedes, "
                               "nfilotepuveun, nfilotepuvemult, case when nfilotepuvemult <> nfiloteuvemult then 'V' "
                               "else 'P' end, :8, :9 from nfilote where nfilotenfcod = :10 and nfiloteprocod = :11 and "
                               "nfiloteuvecod = :12 and nfilotelotecod = :13 limit 1"),
                           QVariantList{empresa, parceiro, r.nfnum, r.nfserie, r.nfcod, decimalDevolucao(linha.multiplicador),
                                        decimalDevolucao(l.qtde), decimalDevolucao(l.avaria), CodigoUsuario, agora,
                                        d.venda, i.produto, i.embalagem, l.lote});
                // The batch row records the returned packagings with their
                // multiplier; the ledger moves their units once the rows
                // are written.
                QVariantList p{empresa, i.produto, i.embalagem, linha.uvedes, linha.uveun,
                               decimalDevolucao(linha.multiplicador), l.lote, QStringLiteral("E"), statusOperacao, decimalDevolucao(l.qtde),
                               OrigemDevolucaoCliente(), kHistoricoEntrada, r.nfnum, CodigoUsuario};
                if (l.avaria > Decimal()) {
                    p[9] = decimalDevolucao(l.avaria);
                    ExecutaSQL(QStringLiteral("select f_insert_estlotependmv(:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,:10,:11,:12,:13)"),
                               p);
                }
            }
        }

        // The NF-e row holds the digits-only key for a third-party return, and an empty string
        // otherwise.
        InsereLinha("nfe",
               {"nfenfcod", "nfenfempparcod", "nfenfnum", "nfenfserie", "nfenfparcod", "nfecadhorario", "nfecadusuparcod",
                "nfechave"},
               {r.nfcod, empresa, r.nfnum, r.nfserie, parceiro, agora, CodigoUsuario, terceiros ? chave : QString()});
        // Runs only after every nfi row is written, so it sees all the lines.
        ExecutaSQL(QStringLiteral("select f_atualizar_nfidet(:0)"), r.nfcod);
        // Moves the batches' units into stock from the nfilote rows written above, under the
        // return's operation status.
        ExecutaSQL(QStringLiteral("select f_nf_lotes_movimenta(:0, 'E', :1, :2, :3, :4)"),
                   QVariantList{r.nfcod, statusOperacao, OrigemDevolucaoCliente(), kHistoricoEntrada, CodigoUsuario});
        r.nfvl = vl;
    });
    return r;
}

void CancelaDevolucao(int nfcod)
{
    // The cancellation runs in its own GravaNaTransacao. Every refusal below is thrown inside it.
    GravaNaTransacao([&] {
        // The sale's row, then the return's, as the save takes them.
        const int venda =
            RetornaValor(QStringLiteral("select nfdevolnfcod from nf where nfcod = :0"), nfcod).toInt();
        ExecutaSQL(QStringLiteral("select nfcod from nf where nfcod = :0 for update"), venda);
        const auto dev = AbreConsulta(QStringLiteral("select nf.*, opnfsta from nf join opnf on opnfcod = nfopnfcod "
                                                     "where nfcod = :0 for update of nf"),
                                      nfcod);
        // An unknown return and one already "EX" get the same message.
        if (dev->IsEmpty() || textoDevolucao(*dev, "nfsta") == QLatin1String("EX"))
            throw Exception(QStringLiteral("Esta nota fical já está cancelada"));
        // Exactly the credit the save gave (a return saved before the credit
        // was kept gave its value).
        const Decimal vl = dev->FieldByName(QStringLiteral("nfvlcreddevoldado"))->IsNull()
                               ? campo(*dev, QStringLiteral("nfvl"))
                               : campo(*dev, QStringLiteral("nfvlcreddevoldado"));
        // When ValidaCreditoDevolucaoCancelamento refuses the sale's credit, Abort is called
        // before anything is written.
        if (!ValidaCreditoDevolucaoCancelamento(venda, vl))
            Abort();
        // The update only changes a row that is not yet "EX" and belongs to the session company. A
        // row that another cancellation has already marked, or a return of another company, gives
        // null and is refused.
        const QVariant cancelada = RetornaValor(QStringLiteral("Update nf set nfsta = 'EX' where nfcod =:0 and "
                                                               "nfempparcod=:1 and nfsta <> 'EX' returning nfcod"),
                                                QVariantList{nfcod, CodigoEmpresa});
        if (cancelada.isNull())
            throw Exception(QStringLiteral("Esta nota fical já está cancelada"));
        // Subtracts exactly the amount the save added, so the sale's credit goes back to what it
        // was before the return.
        ExecutaSQL(QStringLiteral("update nf set nfvlcreddevol = coalesce(nfvlcreddevol,0) - :0 where nfcod = :1"),
                   QVariantList{decimalDevolucao(vl), venda});

        const int empresa = dev->FieldByName(QStringLiteral("nfempparcod"))->AsInteger();
        const int numero = dev->FieldByName(QStringLiteral("nfnum"))->AsInteger();
        // Exits are posted under the return's own operation status, the same status its entries
        // were posted under.
        const QString status = textoDevolucao(*dev, "opnfsta").left(2);
        // The return's distinct products are locked just as the save locked them, before any stock
        // moves.
        std::vector<int> produtos;
        for (auto q = AbreConsulta(QStringLiteral("select distinct nfiprocod from nfi where nfinfcod = :0"), nfcod);
             !q->Eof(); q->Next())
            produtos.push_back(q->Fields()[0]->AsInteger());
        TravaEstoqueNumeracao(empresa, produtos, false);
        // Lines are read in nfiseq order. Each gets an "S" exit of its whole quantity, and then of
        // its stored pending and reprocessing shares when these are positive.
        const auto itens = AbreConsulta(QStringLiteral("select * from nfi where nfinfcod = :0 order by nfiseq"), nfcod);
        for (; !itens->Eof(); itens->Next()) {
            const QVariantList mov{empresa, itens->FieldByName(QStringLiteral("nfiprocod"))->AsInteger(),
                                   itens->FieldByName(QStringLiteral("nfiuvecod"))->AsInteger(), textoDevolucao(*itens, "nfiuvedes"),
                                   textoDevolucao(*itens, "nfiuveun"), decimalDevolucao(campo(*itens, QStringLiteral("nfiuvemult"))),
                                   QStringLiteral("S"), status, decimalDevolucao(campo(*itens, QStringLiteral("nfiqtde"))),
                                   OrigemDevolucaoCliente(), kHistoricoCancelamento, numero, CodigoUsuario};
            ExecutaSQL(QStringLiteral("select f_insert_estmv(:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,:10,:11,:12,:13,:14,:15,:16)"),
                       QVariantList(mov) << dev->FieldByName(QStringLiteral("nfparcod"))->AsInteger()
                                         << dev->FieldByName(QStringLiteral("nfopnfcod"))->AsInteger()
                                         << QStringLiteral("CANCELAMENTO") << nfcod);
            for (const auto &[funcao, coluna] : {std::pair{"f_insert_estpendmv", "nfiqtdedevolpend"},
                                                 std::pair{"f_insert_estreprocessomv", "nfiqtdedevolreprocesso"}}) {
                const Decimal q = campo(*itens, QLatin1String(coluna));
                if (q <= Decimal())
                    continue;
                QVariantList p = mov;
                p[8] = decimalDevolucao(q);
                ExecutaSQL(QStringLiteral("select %1(:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,:10,:11,:12)").arg(QLatin1String(funcao)),
                           p);
            }
        }
        // Batch rows are read in product, packaging and batch order. Only their stored damaged
        // share leaves here through the pending batch ledger.
        const auto lotes = AbreConsulta(QStringLiteral("select * from nfilote where nfilotenfcod = :0 order by "
                                                       "nfiloteprocod, nfiloteuvecod, nfilotelotecod"),
                                        nfcod);
        for (; !lotes->Eof(); lotes->Next()) {
            QVariantList p{empresa, lotes->FieldByName(QStringLiteral("nfiloteprocod"))->AsInteger(),
                           lotes->FieldByName(QStringLiteral("nfiloteuvecod"))->AsInteger(), textoDevolucao(*lotes, "nfiloteuvedes"),
                           textoDevolucao(*lotes, "nfiloteuveun"), decimalDevolucao(campo(*lotes, QStringLiteral("nfiloteuvemult"))),
                           lotes->FieldByName(QStringLiteral("nfilotelotecod"))->AsInteger(), QStringLiteral("S"), status,
                           decimalDevolucao(campo(*lotes, QStringLiteral("nfiloteqtde"))), OrigemDevolucaoCliente(),
                           kHistoricoCancelamento, numero, CodigoUsuario};
            const Decimal avaria = campo(*lotes, QStringLiteral("nfiloteqtdedevolpend"));
            if (avaria > Decimal()) {
                p[9] = decimalDevolucao(avaria);
                ExecutaSQL(QStringLiteral("select f_insert_estlotependmv(:0,:1,:2,:3,:4,:5,:6,:7,:8,:9,:10,:11,:12,:13)"), p);
            }
        }
        // The batches leave as the save's rows brought them in.
        ExecutaSQL(QStringLiteral("select f_nf_lotes_movimenta(:0, 'S', :1, :2, :3, :4)"),
                   QVariantList{nfcod, status, OrigemDevolucaoCliente(), kHistoricoCancelamento, CodigoUsuario});
    });
}

} // namespace kv
