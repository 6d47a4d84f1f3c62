/*
 * Builds the items of an import invoice from a parsed import declaration and checks the invoice's
 * declaration file. PreencheDaDeclaracao copies the declaration's totals into the header (dm.QNF).
 * Through copiaMercadoria it appends one row to dm.QNFI for each good of each addition, then
 * derives the other-expenses total and the invoice value. CompletaItemDaDeclaracao then writes the
 * values held in ItemDialogoImportacao (product, tax codes and clearance data) into the current
 * item row. Every item write is Append or Edit followed by Post, with Cancel and a rethrow on any
 * failure.
 */
#include "purchasing/import/ItensDeclaracaoImportacao.h"

#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "purchasing/entry/CamposEntrada.h"
#include "purchasing/import/DeclaracaoImportacao.h"
#include "purchasing/import/IncluiItemImportacao.h"
#include "purchasing/import/ItensImportacao.h"
#include "purchasing/import/RegrasNFImportacao.h"
#include "purchasing/import/TDMImportacao.h"

#include <QVariantList>

namespace kv {

namespace {

// Sets the named field of the current row from a variant; the name is read as Latin-1.
void poe(TDataSet &ds, const char *campo, const QVariant &v)
{
    ds.FieldByName(QString::fromLatin1(campo))->SetValue(v);
}

// Like poe, but through SetAsDecimal, for amounts, quantities and rates.
void poeValor(TDataSet &ds, const char *campo, const Decimal &v)
{
    ds.FieldByName(QString::fromLatin1(campo))->SetAsDecimal(v);
}

// One good of the addition as a new item, posted to the cache.
void copiaMercadoria(TQuery &itens, const di::TNotaFiscal &nota, const di::TAdicao &adicao, const di::TProduto &g,
                     int fornecedor, const QDateTime &momento, const QString &cstPisCofins)
{
    // The sequence is the row count before the append plus one, so with 3 cached rows the new item
    // gets 4.
    const int seguinte = itens.RecordCount() + 1;
    itens.Append();
    try {
        poe(itens, "nfiseq", seguinte);
        // Creation and alteration get the same user and moment because the row is new.
        for (const char *c : {"nficadusuparcod", "nfialtusuparcod"})
            poe(itens, c, CodigoUsuario);
        for (const char *c : {"nficadhorario", "nfialthorario"})
            poe(itens, c, momento);
        poe(itens, "prodes", g.Descricao);
        poeValor(itens, "nfiqtde", g.Quantidade);
        // The goods value is unit cost times quantity, so 12.50 × 4 gives 50.00; the same value is
        // also written as the IPI base below.
        const Decimal valor = g.CustoUnitario.multiply(g.Quantidade);
        poeValor(itens, "nfivl", valor);
        for (const char *c : {"nfivlunit", "nfivltabunit"})
            poeValor(itens, c, g.CustoUnitario);
        poeValor(itens, "nfivldespnrat", Decimal());
        poe(itens, "nfiforparcod", fornecedor);
        poeValor(itens, "nfialiqicms", g.ICMS.Aliquota);
        poeValor(itens, "nfibcicms", g.ICMS.Base);
        poeValor(itens, "nfivlicms", g.ICMS.Valor);
        poeValor(itens, "nfibcipi", valor);
        poeValor(itens, "nfialiqipi", g.IPI.Aliquota);
        poeValor(itens, "nfivlipi", g.IPI.Valor);
        poe(itens, "nficstpiscofinscod", cstPisCofins.trimmed());
        poeValor(itens, "nfialiqpis", g.PisCofins.AliquotaPis);
        poeValor(itens, "nfibcpis", g.PisCofins.Base);
        poeValor(itens, "nfivlpis", g.PisCofins.ValorPis);
        poeValor(itens, "nfialiqcofins", g.PisCofins.AliquotaCofins);
        // The declaration gives one base, which both PIS and COFINS use.
        poeValor(itens, "nfibccofins", g.PisCofins.Base);
        poeValor(itens, "nfivlcofins", g.PisCofins.ValorCofins);
        poeValor(itens, "nfiimpaliqii", g.ImpostoImportacao.Aliquota);
        poeValor(itens, "nfiimpbcii", g.ImpostoImportacao.Base);
        poeValor(itens, "nfiimpvlii", g.ImpostoImportacao.Valor);
        poeValor(itens, "nfivlisento", Decimal());
        poeValor(itens, "nfivloutros", Decimal());
        poeValor(itens, "nfivloutrasdesp", g.OutrasDespesas);
        poeValor(itens, "nfiimpvlsiscomex", g.ValorSiscomex);
        poe(itens, "nfiimpdecimportnum", adicao.NumeroDI.trimmed());
        // The addition number is stored as an integer converted from its trimmed text.
        poe(itens, "nfiimpnumadicao", StrToInt(adicao.NumeroAdicao.trimmed()));
        poe(itens, "nfiimpdecimportdt", nota.DataRegistro);
        // The supplier's other expenses are what is left of the ICMS base after IPI, goods value
        // and other expenses: base 1000, IPI 100, goods 700 and other 50 give 150.
        poeValor(itens, "nfivloutrasdespforn", g.ICMS.Base - g.IPI.Valor - valor - g.OutrasDespesas);
        itens.Post();
    } catch (...) {
        // The unfinished row is not kept: the items before it stay.
        itens.Cancel();
        throw;
    }
}

} // namespace

QString ArquivoDeclaracaoUsado(const QString &nome, int nfcod)
{
    // Looks for an invoice other than nfcod, not in status 'EX', that already uses the same file
    // name; if several match, the lowest code is taken.
    const auto usada = AbreConsulta(QStringLiteral("select nfcod,nfnum from nf where nfarquivoxml = :0 and nfsta <> "
                                                   "'EX' and nfcod <> :1 order by nfcod limit 1"),
                                    QVariantList{nome, nfcod});
    // When nothing matches, or the code is not positive, the empty string means the file is free;
    // otherwise the message names the invoice number that used it.
    if (usada->IsEmpty() || InteiroCampo(*usada, "nfcod") <= 0)
        return QString();
    return QStringLiteral("O arquivo: \"") + nome + QStringLiteral("\" já foi utilizado na nota fiscal número: ")
           + TextoCampo(*usada, "nfnum");
}

void PreencheDaDeclaracao(TDMImportacao &dm, const di::TNotaFiscal &nota, const QDateTime &momento,
                          const QString &cstPisCofins)
{
    TQuery &nf = dm.QNF;
    TQuery &itens = dm.QNFI;
    poeValor(nf, "nfpesoliq", nota.PesoLiquido);
    poeValor(nf, "nfpesobruto", nota.PesoBruto);
    poeValor(nf, "nfvlipi", nota.ValorIPI);
    poeValor(nf, "nfvlicms", nota.ValorICMS);
    poeValor(nf, "nfbcicms", nota.BaseICMS);
    poeValor(nf, "nfvlpro", nota.ValorProdutos);
    Decimal outras;
    // The supplier is read from the header once and written into every new item.
    const int fornecedor = InteiroCampo(nf, "nfparcod");
    // Writes the accumulated other expenses, then recomputes nfvl from that total and the header's
    // ICMS base, products value, IPI and ICMS as set above.
    const auto valorNota = [&] {
        poeValor(nf, "nfvloutrasdesp", outras);
        poeValor(nf, "nfvl",
                    ValorNotaImportacao(DecimalCampo(nf, "nfbcicms"), DecimalCampo(nf, "nfvlpro"), outras,
                                        DecimalCampo(nf, "nfvlipi"), DecimalCampo(nf, "nfvlicms")));
    };
    try {
        // Goods are appended addition by addition in declaration order, so their sequence numbers
        // follow that order.
        for (int a = 0; a < nota.Adicoes.Count(); ++a) {
            const di::TAdicao &adicao = nota.Adicoes[a];
            for (int p = 0; p < adicao.Produtos.Count(); ++p) {
                copiaMercadoria(itens, nota, adicao, adicao.Produtos[p], fornecedor, momento, cstPisCofins);
                // The total is added to only after copiaMercadoria succeeds, so a good whose row
                // was cancelled is not counted.
                outras += adicao.Produtos[p].OutrasDespesas;
            }
        }
    } catch (...) {
        // On failure the header still receives the totals of the goods posted so far, and then the
        // error propagates.
        valorNota();
        throw;
    }
    valorNota();
}

void CompletaItemDaDeclaracao(TDMImportacao &dm, const ItemDialogoImportacao &d, const QDateTime &momento)
{
    TQuery &itens = dm.QNFI;
    // The lookup runs before Edit, so a missing product throws and leaves the row untouched.
    const auto info = RetornarInfoProduto(d.produto, d.embalagem, CodigoEmpresa, InteiroCampo(dm.QNF, "nfparcod"));
    if (!info)
        throw Exception(QStringLiteral("Informe o Produto"));
    bool cfopNumero = false;
    // A CFOP that is not a whole number is stored as 0.
    const int cfop = d.cfop.trimmed().toInt(&cfopNumero);
    // Text that is not in dd/MM/yyyy form, or is empty, gives an invalid date, and the column is
    // then set to null below.
    const QDate desembaraco = QDate::fromString(d.dataDesembaraco.trimmed(), QStringLiteral("dd/MM/yyyy"));
    // Edits the current QNFI row, so the caller must first position it on the item being
    // completed.
    itens.Edit();
    try {
        poe(itens, "nfiprocod", d.produto);
        poe(itens, "prodes", info->prodes);
        poe(itens, "proref", info->proref);
        poe(itens, "nfiuvecod", d.embalagem);
        poe(itens, "nfiuvedes", info->uvedes);
        poe(itens, "nfiuveun", info->uveun);
        // The multiplier is taken from the dialog, not from the product information's mult.
        poeValor(itens, "nfiuvemult", d.multiplicador);
        poe(itens, "nficstcod", d.cst.trimmed());
        poe(itens, "nficfopcod", cfopNumero ? cfop : 0);
        poe(itens, "nficstipicod", d.cstIPI.trimmed());
        poe(itens, "nficstpiscofinscod", d.cstPisCofins.trimmed());
        poe(itens, "nfiimpcodexportador", d.exportador.trimmed());
        poe(itens, "nfiimpufdesembaraco", d.uf.trimmed());
        poe(itens, "nfiimplocaldesembaraco", d.local.trimmed());
        poe(itens, "nfiimpdtdesembaraco", desembaraco.isValid() ? QVariant(desembaraco) : QVariant());
        poe(itens, "nfialtusuparcod", CodigoUsuario);
        poe(itens, "nfialthorario", momento);
        // Credits are set while the row is still being edited, so they are posted together with
        // it.
        DefineCreditosItemImportacao(itens, d.produto);
        itens.Post();
    } catch (...) {
        // Drops the edit so no half-filled item remains, and the error goes on to the caller.
        itens.Cancel();
        throw;
    }
}

} // namespace kv
