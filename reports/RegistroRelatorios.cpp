/*
 * Registers the report screens, each under its own text name paired with TelaDe of its form
 * object. Each name is the object's name with a leading "T", and no name appears twice, so the
 * order of the calls only groups the screens by subject.
 */
#include "reports/RegistroRelatorios.h"

#include "reports/TFormCriacaoFiltrosJasper.h"
#include "reports/TFormFiltroJasperArquivo.h"
#include "reports/TFormRelAnaliseVendas.h"
#include "reports/TFormRelCPag.h"
#include "reports/TFormRelCReceb.h"
#include "reports/TFormRelCadastros.h"
#include "reports/TFormRelCRecebAbertoCob.h"
#include "reports/TFormRelCTeSaida.h"
#include "reports/TFormRelClienteSemVenda.h"
#include "reports/TFormRelComissaoViag.h"
#include "reports/TFormRelContratoVerba.h"
#include "reports/TFormRelEstoque.h"
#include "reports/TFormRelFinancas.h"
#include "reports/TFormRelFiscal.h"
#include "reports/TFormRelProducao.h"
#include "reports/TFormRelVendas.h"
#include "reports/TFormGerencial.h"
#include "reports/TFrmRelEst.h"
#include "reports/TFormRelTotalVenCPF.h"
#include "reports/TFrmRelMetaFat.h"
#include "reports/TFrmRelVenCPF.h"
#include "reports/TFrmSugCad.h"
#include "reports/TFrmRelCliCompPro.h"
#include "reports/TFrmRelCliQtdeAnimais.h"
#include "reports/TFrmRelNFI.h"
#include "reports/TFrmRelPrecMedio.h"
#include "reports/TFrmRelRefCli.h"
#include "shell/RegistroTelas.h"

namespace kv {

void RegistraTelasRelatorios()
{
    // A new screen needs its form's header included above and one line of this shape: the name,
    // then TelaDe of the object that has that name without its "T".
    RegistraTela(QStringLiteral("TFormCriacaoFiltrosJasper"), TelaDe(FormCriacaoFiltrosJasper));
    // This screen is registered under its own name, apart from TFormRelCRecebAberto on the next
    // line.
    RegistraTela(QStringLiteral("TFormRelCRecebAbertoCob"), TelaDe(FormRelCRecebAbertoCob));
    RegistraTela(QStringLiteral("TFormRelCRecebAberto"), TelaDe(FormRelCRecebAberto));
    RegistraTela(QStringLiteral("TFormRelCRecebResumo"), TelaDe(FormRelCRecebResumo));
    RegistraTela(QStringLiteral("TFormRelCRecebQuitado"), TelaDe(FormRelCRecebQuitado));
    RegistraTela(QStringLiteral("TFormRelCPagAberto"), TelaDe(FormRelCPagAberto));
    RegistraTela(QStringLiteral("TFormRelCPagQuitado"), TelaDe(FormRelCPagQuitado));
    // The second Jasper filter screen; TFormCriacaoFiltrosJasper is the first registered.
    RegistraTela(QStringLiteral("TFormFiltroJasperArquivo"), TelaDe(FormFiltroJasperArquivo));
    RegistraTela(QStringLiteral("TFormRelComissaoViag"), TelaDe(FormRelComissaoViag));
    RegistraTela(QStringLiteral("TFormRelContratoVerba"), TelaDe(FormRelContratoVerba));
    RegistraTela(QStringLiteral("TFormRelCTeSaida"), TelaDe(FormRelCTeSaida));
    // Customers without sales.
    RegistraTela(QStringLiteral("TFormRelClienteSemVenda"), TelaDe(FormRelClienteSemVenda));
    // Both names in this group are registered, each paired with its own object.
    RegistraTela(QStringLiteral("TFormRelCliSemVen"), TelaDe(FormRelCliSemVen));
    // Stock and products.
    RegistraTela(QStringLiteral("TFormRelPosicaoEstoque"), TelaDe(FormRelPosicaoEstoque));
    RegistraTela(QStringLiteral("TFormRelValorEstoque"), TelaDe(FormRelValorEstoque));
    RegistraTela(QStringLiteral("TFormRelSaldoProdArmaz"), TelaDe(FormRelSaldoProdArmaz));
    RegistraTela(QStringLiteral("TFormRelControleArmaz"), TelaDe(FormRelControleArmaz));
    RegistraTela(QStringLiteral("TFormRelGiroEstoque"), TelaDe(FormRelGiroEstoque));
    RegistraTela(QStringLiteral("TFormRelMovProduto"), TelaDe(FormRelMovProduto));
    RegistraTela(QStringLiteral("TFormRelCadastroProduto"), TelaDe(FormRelCadastroProduto));
    // Finance.
    RegistraTela(QStringLiteral("TFormRelCPagResumo"), TelaDe(FormRelCPagResumo));
    RegistraTela(QStringLiteral("TFormRelCPagCentroCusto"), TelaDe(FormRelCPagCentroCusto));
    RegistraTela(QStringLiteral("TFormRelCPagGrupoConta"), TelaDe(FormRelCPagGrupoConta));
    RegistraTela(QStringLiteral("TFormRelDemonstrativoConta"), TelaDe(FormRelDemonstrativoConta));
    RegistraTela(QStringLiteral("TFormRelDemFluxoCaixa"), TelaDe(FormRelDemFluxoCaixa));
    RegistraTela(QStringLiteral("TFormRelHistTitulos"), TelaDe(FormRelHistTitulos));
    RegistraTela(QStringLiteral("TFormRelFatXFinanceiro"), TelaDe(FormRelFatXFinanceiro));
    RegistraTela(QStringLiteral("TFormRelFrete"), TelaDe(FormRelFrete));
    // Sales analyses.
    RegistraTela(QStringLiteral("TFormRelListaVendaEndereco"), TelaDe(FormRelListaVendaEndereco));
    RegistraTela(QStringLiteral("TFormRelMapaVenda"), TelaDe(FormRelMapaVenda));
    RegistraTela(QStringLiteral("TFormRelMapaVendaFilial"), TelaDe(FormRelMapaVendaFilial));
    RegistraTela(QStringLiteral("TFormRelEvolPrVenda"), TelaDe(FormRelEvolPrVenda));
    RegistraTela(QStringLiteral("TFormRelProdutoSemVenda"), TelaDe(FormRelProdutoSemVenda));
    RegistraTela(QStringLiteral("TFormRelCorteProduto"), TelaDe(FormRelCorteProduto));
    RegistraTela(QStringLiteral("TFormRelDesc"), TelaDe(FormRelDesc));
    RegistraTela(QStringLiteral("TFormRelEntrFut"), TelaDe(FormRelEntrFut));
    // Customers, suppliers and representatives.
    RegistraTela(QStringLiteral("TFormRelListaCliente"), TelaDe(FormRelListaCliente));
    RegistraTela(QStringLiteral("TFormRelListaClienteComodato"), TelaDe(FormRelListaClienteComodato));
    RegistraTela(QStringLiteral("TFormRelListaForn"), TelaDe(FormRelListaForn));
    RegistraTela(QStringLiteral("TFormRelRCA"), TelaDe(FormRelRCA));
    // The only name here without "TForm" or "TFrm"; it still pairs "T" plus the object's name.
    RegistraTela(QStringLiteral("TRelComissaoLiquidez"), TelaDe(RelComissaoLiquidez));
    // Production and purchasing.
    RegistraTela(QStringLiteral("TFormRelSugestaoCompra"), TelaDe(FormRelSugestaoCompra));
    RegistraTela(QStringLiteral("TFormRelCompAcum"), TelaDe(FormRelCompAcum));
    RegistraTela(QStringLiteral("TFormRelRelacaoPerdas"), TelaDe(FormRelRelacaoPerdas));
    RegistraTela(QStringLiteral("TFormRelConsumoMateriaPrima"), TelaDe(FormRelConsumoMateriaPrima));
    RegistraTela(QStringLiteral("TFormRelEntradaProducao"), TelaDe(FormRelEntradaProducao));
    RegistraTela(QStringLiteral("TFormRelProConvert"), TelaDe(FormRelProConvert));
    // Fiscal and access.
    RegistraTela(QStringLiteral("TFormLFApPISCOFINS"), TelaDe(FormLFApPISCOFINS));
    RegistraTela(QStringLiteral("TFormRelEntrSaiProduto"), TelaDe(FormRelEntrSaiProduto));
    // The stock screens that query for themselves, and the managerial analysis.
    RegistraTela(QStringLiteral("TFrmRelEst"), TelaDe(FrmRelEst));
    RegistraTela(QStringLiteral("TFrmRelEstPreco"), TelaDe(FrmRelEstPreco));
    RegistraTela(QStringLiteral("TFormGerencial"), TelaDe(FormGerencial));
    // The screens from here to the end of this group are registered under the comment above like
    // the rest; their names alone decide how each is found.
    RegistraTela(QStringLiteral("TFormRelApuracaoICMSAnalitico"), TelaDe(FormRelApuracaoICMSAnalitico));
    RegistraTela(QStringLiteral("TFormRelApuracaoIPI"), TelaDe(FormRelApuracaoIPI));
    RegistraTela(QStringLiteral("TFormRelAnualLavra"), TelaDe(FormRelAnualLavra));
    RegistraTela(QStringLiteral("TFormRelControleAcesso"), TelaDe(FormRelControleAcesso));
    // Sales, service invoices, debits and credits.
    RegistraTela(QStringLiteral("TFormRelRelacaoVenda"), TelaDe(FormRelRelacaoVenda));
    RegistraTela(QStringLiteral("TFormRelVenAcum"), TelaDe(FormRelVenAcum));
    RegistraTela(QStringLiteral("TFormRelNFServ"), TelaDe(FormRelNFServ));
    RegistraTela(QStringLiteral("TFormRelDebCred"), TelaDe(FormRelDebCred));
    // Reports drawn page by page.
    RegistraTela(QStringLiteral("TFrmRelMetaFat"), TelaDe(FrmRelMetaFat));
    RegistraTela(QStringLiteral("TFormRelTotalVenCPF"), TelaDe(FormRelTotalVenCPF));
    RegistraTela(QStringLiteral("TFrmRelVenCPF"), TelaDe(FrmRelVenCPF));
    RegistraTela(QStringLiteral("TFrmSugCad"), TelaDe(FrmSugCad));
    // Invoice items and customers printed through report files.
    RegistraTela(QStringLiteral("TFrmRelNFI"), TelaDe(FrmRelNFI));
    RegistraTela(QStringLiteral("TFrmRelPrecMedio"), TelaDe(FrmRelPrecMedio));
    RegistraTela(QStringLiteral("TFrmRelRefCli"), TelaDe(FrmRelRefCli));
    RegistraTela(QStringLiteral("TFrmRelCliCompPro"), TelaDe(FrmRelCliCompPro));
    RegistraTela(QStringLiteral("TFrmRelCliQtdeAnimais"), TelaDe(FrmRelCliQtdeAnimais));
}

} // namespace kv
