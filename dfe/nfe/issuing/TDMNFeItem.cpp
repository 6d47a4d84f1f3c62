// One row of the notes' statement as one item of the note being built: the
// product and its ICMS, IPI, PIS and COFINS groups. The statement has already
// computed codes and values; here they are put where the issuer's regime
// wants them.

#include "dfe/nfe/issuing/TDMNFe.h"

#include "dfe/nfe/issuing/TDMNFeMontagem.h"

#include "core/Mensagem.h"
#include "core/RotinasNumero.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/nfe/TNFe.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

using namespace kv::nfe::montagem;

namespace {

void AvisoCST(const char *imposto, const QString &cst)
{
    // It only warns; the caller goes on with whatever CST the conversion left.
    Mensagem(QStringLiteral("Erro ao encontrar o valor do CST %1\r\nValor Buscado : %2").arg(QLatin1String(imposto), cst),
             4);
}

void IcmsSimples(TDataSet *Q, TICMS &icms)
{
    // Simples Nacional items always go out with origin 0, whatever icms_orig holds.
    icms.orig = oe0;
    QString csosn = Texto(Q, "CSOSN");
    // A return to the supplier of goods with a CST but no CSOSN goes out as
    // "other operations".
    if (Texto(Q, "ehDevolucaoFornecedor") == QLatin1String("S") && !Texto(Q, "icms_CST").isEmpty() && csosn.isEmpty())
        csosn = QStringLiteral("900");
    bool ok = false;
    // A CSOSN that does not convert cannot be written, so the user is told and Abort is called
    // before any group is filled.
    icms.CSOSN = dfStrToCSOSNIcms(ok, csosn);
    if (!ok) {
        Mensagem(QStringLiteral("Erro ao obter CSOSN: ") + csosn + QLatin1Char('?'), 4);
        Abort();
    }
    // This is the issuer's own ICMS: base, reduction, rate and value, taken from the statement.
    const auto proprio = [&] {
        icms.modBC = dbiMargemValorAgregado;
        icms.vBC = Fixo(Q, "icms_vBC");
        icms.pRedBC = Fixo(Q, "icms_pRedBC");
        icms.pICMS = Fixo(Q, "icms_pICMS");
        icms.vICMS = Fixo(Q, "icms_vICMS");
    };
    const auto credito = [&] {
        icms.pCredSN = Fixo(Q, "icms_pCredSN");
        icms.vCredICMSSN = Fixo(Q, "icms_vCredICMSSN");
    };
    // For CSOSN 201 and 202 the ST group is written with a zero base and zero value. Those items
    // therefore add nothing to vBCST and vST in FechaNota.
    const auto stZerado = [&] {
        icms.modBCST = dbisMargemValorAgregado;
        icms.pMVAST = 0;
        icms.pRedBCST = 0;
        icms.vBCST = 0;
        icms.pICMSST = 0;
        icms.vICMSST = 0;
    };
    // Each CSOSN fills only the fields its group carries. 203 and any other code fall to default
    // and keep only orig and CSOSN.
    switch (icms.CSOSN) {
    case csosn101:
        proprio();
        credito();
        break;
    case csosn102:
        credito();
        break;
    case csosn201:
        stZerado();
        credito();
        break;
    case csosn202:
        stZerado();
        break;
    case csosn500:
        // CSOSN 500 carries retained ST, which is written as zero here.
        icms.vBCSTRet = 0;
        icms.vICMSSTRet = 0;
        break;
    case csosn900:
        proprio();
        icms.modBCST = dbisMargemValorAgregado;
        icms.pMVAST = Fixo(Q, "icms_pMVAST");
        icms.pRedBCST = Fixo(Q, "icms_pRedBCST");
        icms.vBCST = Fixo(Q, "icms_vBCST");
        icms.pICMSST = Fixo(Q, "icms_pICMSST");
        icms.vICMSST = Fixo(Q, "icms_vICMSST");
        credito();
        break;
    default:
        break;
    }
}

void IcmsNormal(TDataSet *Q, TICMS &icms)
{
    bool ok = false;
    // ok is not checked here, so an unknown CST keeps whatever the conversion returns.
    icms.CST = dfStrToCSTICMS(ok, Texto(Q, "icms_CST"));
    const int origem = Inteiro(Q, "icms_orig");
    // Only origins 0 to 2 are cast; any other value leaves the model's default origin.
    if (origem >= 0 && origem <= 2)
        icms.orig = static_cast<TOrigemMercadoria>(origem);

    const auto modBC = [&] {
        // For CSTs 00, 10, 20, 51 and 70 the statement gives 1 when the item has a pauta value and
        // 3 otherwise. The 9 and 999 it gives other CSTs match neither, so modBC keeps its
        // default.
        const int m = Inteiro(Q, "icms_modBC");
        if (m == 1)
            icms.modBC = dbiPauta;
        else if (m == 3)
            icms.modBC = dbiValorOperacao;
    };
    const auto proprio = [&] {
        icms.vBC = Fixo(Q, "icms_vBC");
        icms.pICMS = Fixo(Q, "icms_pICMS");
        icms.vICMS = Fixo(Q, "icms_vICMS");
    };
    const auto st = [&] {
        // The statement gives 5 when there is a pauta ST value, 4 otherwise, and 99 for CSTs
        // without ST. With 99, only the base, rate and value are copied. icms_pMVAST is always 0
        // in the statement.
        const int m = Inteiro(Q, "icms_modBCST");
        if (m == 4) {
            icms.modBCST = dbisMargemValorAgregado;
            icms.pMVAST = Fixo(Q, "icms_pMVAST");
            icms.pRedBCST = Fixo(Q, "icms_pRedBCST");
        } else if (m == 5) {
            icms.modBCST = dbisPauta;
        }
        icms.vBCST = Fixo(Q, "icms_vBCST");
        icms.pICMSST = Fixo(Q, "icms_pICMSST");
        icms.vICMSST = Fixo(Q, "icms_vICMSST");
    };
    // icms_CST_Grupo is the CST number, except that 40, 41 and 50 all arrive as 40. Group 40 has
    // no case, so it writes no values. 20 and 51 share the reduced-base group.
    switch (Inteiro(Q, "icms_CST_Grupo")) {
    case 0:
        modBC();
        proprio();
        break;
    case 10:
        modBC();
        proprio();
        st();
        break;
    case 20:
    case 51:
        modBC();
        icms.pRedBC = Fixo(Q, "icms_pRedBC");
        proprio();
        break;
    case 30:
        st();
        break;
    case 60:
        // CST 60 puts the statement's ST base and value into the retained fields, not into the ST
        // ones.
        icms.vBCSTRet = Fixo(Q, "icms_vBCST");
        icms.vICMSSTRet = Fixo(Q, "icms_vICMSST");
        break;
    case 70:
        modBC();
        icms.pRedBC = Fixo(Q, "icms_pRedBC");
        proprio();
        st();
        break;
    default:
        break;
    }
}

} // namespace

void TDMNFe::PreencheItem(TDataSet *Q)
{
    // These invoice-level fields come on every item row and each row overwrites them. After the
    // last row they hold the values FechaNota writes into the additional information.
    Acumuladores &a = *m_nota;
    a.carregamento = Texto(Q, "carregamento");
    a.fantasia = Texto(Q, "dest_xParcod") + QStringLiteral(" - ") + Texto(Q, "dest_xFant");
    a.rcaNome = Texto(Q, "rcades");
    a.rcaCelular = Texto(Q, "rcacel");
    a.pedido = Texto(Q, "pvcod");
    a.plano = Texto(Q, "plano");
    a.pedidoCliente = Texto(Q, "pedcli");
    a.observacao = RemoveAcentos(Texto(Q, "nfobs"));

    TNFe &n = *a.nfe;
    TDetCollectionItem *det = n.det.Add();
    TProd &prod = det->prod;
    // nItem is set after Add, so the first item is number 1.
    prod.nItem = n.det.Count();

    // Company setting 0 uses the product code and 1 uses the reference; any other value leaves
    // cProd unset.
    const int codigoOuReferencia =
        StrToInt(RetornaValor(QStringLiteral("select conf_nfe_cof_ref_prod from conf where confempparcod =:0"),
                              CodigoEmpresa)
                     .toString());
    if (codigoOuReferencia == 0)
        prod.cProd = Texto(Q, "cProd_cod");
    else if (codigoOuReferencia == 1)
        prod.cProd = Texto(Q, "cProd_ref");

    prod.vOutro = Fixo(Q, "vOutro");
    const QString ean = Texto(Q, "cEAN");
    // An empty barcode leaves both EAN fields at the model's default.
    if (!ean.isEmpty()) {
        prod.cEAN = ean;
        prod.cEANTrib = ean;
    }
    prod.xProd = RemoveAcentos(Texto(Q, "xProd"));
    prod.NCM = RemoveAcentos(Texto(Q, "proncm"));
    prod.CFOP = QString::number(Inteiro(Q, "CFOP"));
    prod.uCom = RemoveAcentos(Texto(Q, "uCom"));
    // The taxable unit, quantity and unit value copy the commercial ones; the statement's uTrib,
    // qTrib and vUnTrib columns are not read here.
    prod.uTrib = prod.uCom;
    prod.qCom = Fixo(Q, "qCom");
    prod.qTrib = prod.qCom;
    // The unit value is read as a float rather than through Fixo, which keeps the statement's ten
    // decimals. Fixo would cut them to four, so 3.3333333333 would become 3.3333.
    prod.vUnCom = Q->FieldByName(QStringLiteral("vUnCom"))->AsFloat();
    prod.vUnTrib = prod.vUnCom;
    prod.vProd = Fixo(Q, "vProd");
    prod.vFrete = Fixo(Q, "frete_vFrete");
    prod.vDesc = Fixo(Q, "vDesc");
    prod.indTot = itSomaTotalNFe;

    // Items with CFOP 6661 get the fuel group with a fixed ANP code. The consumer state comes from
    // dest, which IniciaNota fills before any item.
    if (Inteiro(Q, "CFOP") == 6661) {
        prod.comb.cProdANP = 650101001;
        prod.comb.UFCons = n.dest.enderDest.UF;
    }

    TImposto &imp = det->imposto;
    // Only these two CRT values fill the ICMS group; any other CRT leaves it as the model built
    // it.
    if (n.emit_.CRT == crtSimplesNacional)
        IcmsSimples(Q, imp.ICMS);
    else if (n.emit_.CRT == crtRegimeNormal)
        IcmsNormal(Q, imp.ICMS);

    bool ok = false;
    // A bad PIS or COFINS CST only warns; the group is still filled from the statement.
    imp.PIS.CST = dfStrToCSTPIS(ok, Texto(Q, "pis_CST"));
    if (!ok)
        AvisoCST("PIS", Texto(Q, "pis_CST"));
    PreenchePIS(Q, Texto(Q, "pis_PIS_Grupo"), imp.PIS);

    imp.COFINS.CST = dfStrToCSTCOFINS(ok, Texto(Q, "cofins_CST"));
    if (!ok)
        AvisoCST("COFINS", Texto(Q, "cofins_CST"));
    PreencheCOFINS(Q, Texto(Q, "cofins_COFINS_Grupo"), imp.COFINS);

    const kv::DecimalFixo vIPI = Fixo(Q, "ipi_vIPI");
    // An item with zero IPI gets no IPI values at all. The statement always supplies CST '50' for
    // this group.
    if (vIPI > kv::DecimalFixo()) {
        imp.IPI.CST = StrToCSTIPI(ok, Texto(Q, "ipi_CST"));
        if (!ok)
            AvisoCST("IPI", Texto(Q, "ipi_CST"));
        imp.IPI.cEnq = QStringLiteral("999");
        imp.IPI.vBC = Fixo(Q, "ipi_vBC");
        imp.IPI.pIPI = Fixo(Q, "ipi_pIPI");
        imp.IPI.vIPI = vIPI;
    }
}
