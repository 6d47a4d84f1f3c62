#include "app/RegistroSubsistemas.h"

#include "commercial/commissions/RegistroComissoes.h"
#include "commercial/exports/RegistroExportacoes.h"
#include "commercial/goals/RegistroMetas.h"
#include "commercial/visits/RegistroVisitas.h"
#include "commercial/visits/TFrmAddVisita.h"
#include "commercial/visits/TFrmManVisitasVisu.h"
#include "core/Aplicacao.h"
#include "core/CamposCodigo.h"
#include "core/ComponentesDiversos.h"
#include "core/GanchosECF.h"
#include "core/GanchosImpressao.h"
#include "core/GanchosReceber.h"
#include "core/SaidaImpressao.h"
#include "core/TDMLoc.h"
#include "core/TFormValidaQuery.h"
#include "counter/cash_desk/RegistroCaixaBalcao.h"
#include "counter/coupon/CuponsNotasECF.h"
#include "counter/coupon/RegistroECF.h"
#include "counter/tef/RegistroTEF.h"
#include "dfe/cte/ConversaoCTe.h"
#include "dfe/cte/app/TFormCTe.h"
#include "dfe/nfe/correction/TFormNFCCe.h"
#include "ecf/base/RegistroDriversECF.h"
#include "ecf/paf/TRURoPosPrinterHook.h"
#include "finance/RegistroFinanceiro.h"
#include "finance/TDMFin.h"
#include "finance/payables/TDMBG.h"
#include "finance/receivables/TDMCPR.h"
#include "finance/receivables/TDMCPRRel.h"
#include "finance/receivables/TFormHistDoc.h"
#include "finance/receivables/TServicoEfetivacaoComContas.h"
#include "finance/receivables/TServicoMarcarComoEfetivada.h"
#include "finance/receivables/GravacaoTituloReceber.h"
#include "fiscal/taxrules/RegistroFiscal.h"
#include "invoicing/RegistroFaturamento.h"
#include "logistics/loading/RegistroCarregamento.h"
#include "logistics/maps/TDMMapa.h"
#include "platform/db/Exceptions.h"
#include "platform/ui/Forms.h"
#include "printing/RegistroImpressao.h"
#include "printing/labels/RegistroEtiquetas.h"
#include "printing/TDMImpressao.h"
#include "purchasing/RegistroCompras.h"
#include "registers/RegistroCadastros.h"
#include "registers/TDMFeriado.h"
#include "registers/TDMRCA.h"
#include "registers/TDMVen.h"
#include "reports/ExecutorJasper.h"
#include "reports/RegistroRelatorios.h"
#include "reports/TFormFiltroJasperArquivo.h"
#include "sales/RegistroVendas.h"
#include "sales/counter_order/TDMPVBalcaoBuscaPro.h"
#include "sales/counter_order/TDMPVBuscaPro.h"
#include "sales/orders/TDMPVRel.h"
#include "shell/AbrirRotina.h"
#include "shell/ArvoreMenu.h"
#include "shell/Inicializacao.h"
#include "shell/RegistroTelas.h"
#include "shell/TDMConf.h"
#include "shell/TFormBckUp.h"
#include "shell/TFormConf.h"
#include "shell/TFormUsr.h"
#include "shell/TFormMensagem.h"
#include "shell/TFrmAlterarSenha.h"
#include "stock/RegistroEstoque.h"

namespace kv {

void RegistraSubsistemas()
{
    // Subsystem 1: core services.
    RegistraModuloDados(QStringLiteral("TDMLoc"), &CriaModuloBusca);
    RegistraCamposCodigo();
    RegistraTela(QStringLiteral("TFormValidaQuery"), TelaDe(FormValidaQuery));
    // Device ports (label and fiscal printers) follow the user's port
    // mapping, as the text prints do.
    MapaPortasImpressoraHook = &MapaPortasImpressora;
    // Exceptions escaping a control's event handler reach the program's
    // current handler (the translator, then the main form's).
    ::Application().OnException = [](TObject *, const std::exception &) {
        handleException(std::current_exception());
    };

    // Subsystem 2: application shell.
    RegistraModuloDados(QStringLiteral("TDMConf"), [](QObject *dono) -> QObject * { return new TDMConf(dono); });
    // The tree, the shortcut box and the routines' rights share one query.
    QueryMenuHook = []() -> TQuery * { return DMConf ? &DMConf->QMenu : nullptr; };
    RegistraTela(QStringLiteral("TFormMensagem"), TelaDe(FormMensagem));
    RegistraTela(QStringLiteral("TFrmAlterarSenha"), TelaDe(FrmAlterarSenha));
    RegistraTela(QStringLiteral("TFormBckUp"), TelaDe(FormBckUp));
    RegistraTela(QStringLiteral("TFormConf"), TelaDe(FormConf));
    RegistraTela(QStringLiteral("TFormUsr"), TelaDe(FormUsr));

    // Subsystems 3 and 4: registers. The sales data module lives to the end.
    RegistraModuloDados(QStringLiteral("TDMVen"), [](QObject *dono) -> QObject * {
        auto *modulo = new TDMVen(dono);
        LigaModuloVendas(*modulo);
        return modulo;
    });
    // The holidays module of the calendar screen lives to the end too.
    RegistraModuloDados(QStringLiteral("TDMFeriado"), [](QObject *dono) -> QObject * { return new TDMFeriado(dono); });
    // The representatives' statements module lives to the end too.
    RegistraModuloDados(QStringLiteral("TDMRCA"), [](QObject *dono) -> QObject * { return new TDMRCA(dono); });
    RegistraTelasCadastros();

    // Subsystem 27: the generic event reading of the fiscal-document core
    // reads CT-e event codes.
    registrarConversoresCTe();
    // The CT-e screen (its library lies below the shell).
    RegistraTela(QStringLiteral("TFormCTe"), TelaDe(FormCTe));

    // Subsystem 10: correction letters (their library lies below the shell).
    RegistraTela(QStringLiteral("TFormNFCCe"), TelaDe(FormNFCCe));
    RegistraTela(QStringLiteral("TFormNFCCeServ"), TelaDe(FormNFCCeServ));

    // Subsystems 5 and 6: prices and sales orders.
    RegistraTelasVendas();
    RegistraExclusoesVendas();
    RegistraModuloPVRel();
    RegistraModuloPVBuscaPro();
    RegistraModuloPVBalcaoBuscaPro();

    // Subsystem 7: invoicing.
    RegistraTelasFaturamento();

    // Subsystems 12 to 14: the finance data module lives to the end (the
    // reason registers take its data sources), and the finance screens.
    RegistraModuloDados(QStringLiteral("TDMFin"), [](QObject *dono) -> QObject * { return new TDMFin(dono); });
    // The management balance's queries stay open between visits.
    RegistraModuloDados(QStringLiteral("TDMBG"), [](QObject *dono) -> QObject * { return new TDMBG(dono); });
    RegistraTelasFinanceiro();
    // The freight documents write their receivable through the title module.
    GravaTituloReceberHook = &GravaTituloReceberComModulo;
    // The order screens settle an invoice's instalments through the
    // receivables' settlement service, of the kind they name.
    EfetivarComBaixaHook = [](int tipo, int caixa, int carregamento, TDataSource *parcelas) {
        TServicoEfetivacaoComContas(static_cast<TTipoEfetivacao>(tipo)).EfetivarComBaixa(caixa, carregamento, parcelas);
    };
    EfetivarContasHook = [](int tipo, int caixa, int carregamento, bool baixa, TDataSource *parcelas) {
        TServicoEfetivacaoComContas servico(static_cast<TTipoEfetivacao>(tipo));
        if (baixa)
            servico.EfetivarComBaixa(caixa, carregamento, parcelas);
        else
            servico.EfetivarSemBaixa(caixa, carregamento, parcelas);
    };
    MarcarComoEfetivadaHook = [](int tipo, int documento, const QDateTime &quando) {
        TServicoMarcarComoEfetivada().EfetivaPorTipoDocumento(static_cast<TTipoEfetivacao>(tipo), documento, quando);
    };
    EfetivarComRenegociacaoHook = [](int tipo, int caixa, int carregamento, TDataSource *parcelas,
                                     TDataSource *documentos) {
        TServicoEfetivacaoComContas(static_cast<TTipoEfetivacao>(tipo))
            .EfetivarComRenegociacao(caixa, carregamento, parcelas, documentos);
    };
    // Reversing an invoice's cancellation brings its receivable back through
    // the title module, inside the reversal's transaction.
    ReativarParcelasHook = [](int titulo, int empresa) {
        QObject dono;
        auto *modulo = kv::CriaDataModule<TDMCPR>(&dono);
        modulo->Abrir(QVariantList{titulo, empresa});
        modulo->ReativarParcelas();
    };
    // Cancelling a CT-e cancels its receivable through the title module,
    // inside the cancellation's transaction.
    CancelaTituloHook = [](int titulo, int empresa) {
        QObject dono;
        auto *modulo = kv::CriaDataModule<TDMCPR>(&dono);
        modulo->Abrir(QVariantList{titulo, empresa});
        modulo->CancelaTitulo();
    };
    // The receivables and payables reports' queries live to the end.
    RegistraModuloDados(QStringLiteral("TDMCPRRel"), [](QObject *dono) -> QObject * { return new TDMCPRRel(dono); });
    // The financial report's document history.
    MostraHistoricoDocumento = [](int documento) { MostraFormHistDoc(documento); };

    // Subsystem 11: the map data module and the loading screens.
    RegistraModuloMapa();
    RegistraTelasCarregamento();
    // The product summary of a loading (map layout 5) runs on the module,
    // set up and previewed by the printing data module like every map.
    ExecutaMapaLayout5Hook = [](const QString &sql, const QString &carregamentos, const QString &pedidos) {
        if (!DMMapa || !DMImpressao)
            throw Exception(RotinaIndisponivel(QStringLiteral("ImprimeMapaLayout5")));
        SQLMapa = sql;
        CarregamentosMapa = carregamentos;
        PedidosMapa = pedidos;
        DMImpressao->ExecutaRvSystem(DMMapa->RvSysMapa, 0);
    };

    // Subsystems 17 and 18: the fiscal printers' drivers by model.
    RegistraDriversECF();
    // The USB receipt-printer hooks (Elgin, Epson).
    kv::RegistraHooksImpressoraPOS();

    // Subsystem 16: the counter cash desk.
    RegistraTelasCaixaBalcao();

    // Subsystem 20: card payments; the back-ends the TEF component makes.
    RegistraGerenciadoresTEF();
    // Subsystem 16: the fiscal printers' register and record imports; the
    // readings the retail order screen asks of the workstation's printer.
    RegistraTelasECF();
    ExecutaLeituraECFEstacaoHook = &LeituraNaImpressoraDaEstacao;

    // Subsystems 21 to 23: goods entry and purchasing.
    RegistraTelasCompras();
    // Subsystem 24: stock.
    RegistraTelasEstoque();

    // Subsystem 25: tax rules.
    RegistraTelasFiscais();

    // Subsystem 29: commissions and supplier allowances.
    RegistraTelasComissoes();
    // Subsystem 29: sales goals and quotas.
    RegistraTelasMetas();
    RegistraTelasExportacoes();
    // Subsystem 29: customer visits; the telesales attendance asks for the
    // next visit through its dialog.
    RegistraTelasVisitas();
    AgendaProximaVisitaHook = &ExecutaAgendamentoProximaVisita;
    MostraVisitaHook = &ExecutaVisualizacaoVisita;

    // Subsystem 30: document printing.
    RegistraImpressao();
    RegistraTelasEtiquetas();
    // The invoice layouts the map data module draws join the dispatcher: the
    // invoices of the statement are drawn, previewed or sent to the printer.
    for (const int layout : {39, 41, 42})
        RegistraLayoutNotaFiscal(layout, [layout](const QString &sql, const QString &, const QString &impressora,
                                                  bool) {
            if (!DMMapa)
                throw Exception(RotinaIndisponivel(QStringLiteral("ImprimeNFLayout%1").arg(layout)));
            SQLNotas = sql;
            DMMapa->ComponenteNota(layout)->Execute(!impressora.isEmpty());
        });

    // Subsystem 33: reports. Every caller of ExecutaRelatorioJasper below
    // the reports reaches the local viewer through the core's hook.
    ExecutaRelatorioJasperHook = &ExecutaVisualizadorJasper;
    // A routine key linked to a custom report opens its run screen.
    AbreRelatorioHook = &AbreRelatorioArquivo;
    RegistraTelasRelatorios();
}

} // namespace kv
