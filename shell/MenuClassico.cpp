/*
 * Builds the classic main menu from two static tables and runs its items by name. kMenus fixes the
 * top-level menus and their order. kItens gives each item its menu, object name, caption, kind of
 * action, screen class, mode value and stock-count lock. The menu bar and the item list both read
 * that one table in the same menu-then-table order. A click goes through ExecutaItemMenuClassico,
 * which finds the entry with procuraItem and hands it to executaItem; screens marked with a lock
 * are refused while ContagemEstoqueAberta finds an open count for CodigoEmpresa. The taxation
 * entry writes a paged printer file through ListagemTributacao, and the exit entry only acts once
 * FechaFormPrincipalHook has been assigned.
 */
#include "shell/MenuClassico.h"

#include "core/Documentos.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TRegistroWindows.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Controls.h"
#include "shell/ExecutaPrograma.h"
#include "shell/RegistroTelas.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QVariantList>

namespace {

namespace menuclassico {

// Selects the branch executaItem takes when an item runs. There is one value per case of its
// switch, so a new kind needs a new case there.
enum class Acao {
    Nada,               // an item without a handler, or a handler that does nothing
    Tela,               // show the screen (with its mode)
    Programa,           // a program with a command line of its own
    Sair,               // close the main form
    Divergencia,        // the divergence screen the configuration chooses
    SincronizacaoWeb,   // open the web synchronisation address
    TributacaoProdutos, // write the product taxation listing
    Faturamento,        // invoicing of loadings: no order screen may be open
    FaturamentoPedido,  // invoicing of orders: refusals shown as warnings
};

// What a handler sets on a screen it creates.
enum class Modo {
    // No value: modoDoItem returns an invalid QVariant, and MostraTela receives that.
    Nenhum,
    Texto,        // a text ("RECEBER", "TL", the print mode "I" ...)
    Numero,       // an integer flag
    Origem,       // the order screen's origin with the administrator flag off
    OrigemAdmin,  // the same with the flag on
};

// The stock-count lock: none, a full count, or any count.
enum class Trava { Nenhuma, Total, Qualquer };

// One menu entry. Every string is a static literal, so the table owns no memory and its pointers
// stay valid for the whole run.
struct Item {
    // Object name of the top-level menu, matched byte for byte against the first member of a
    // kMenus pair.
    const char *menu;
    // The item's object name and its lookup key in procuraItem; the first table entry with a given
    // name wins.
    const char *nome;
    // Caption in UTF-8; captionDoItem may extend it before it is shown.
    const char *caption;
    // Chooses the branch in executaItem. Nada also means CriaMenuClassico connects no click
    // handler to the action.
    Acao acao;
    // Screen class used by the Tela, Faturamento and FaturamentoPedido branches; nullptr
    // elsewhere, which ItensMenuClassico reports as an empty string.
    const char *tela;
    // How valor becomes the screen's mode; see modoDoItem.
    Modo modo;
    // Literal behind the mode. A nullptr reads as an empty string, and Origem items take their
    // origin from nome rather than from this field.
    const char *valor;
    // Checked by travadoPorContagem, and by executaFaturamentoPedido as "anything but Nenhuma".
    Trava trava;
};

// Pairs of (object name, caption) for the top-level menus. The array order is the menu bar order
// and also the grouping order of ItensMenuClassico. "Sobre" has no entries in kItens, so it
// becomes an empty submenu.
const QPair<const char *, const char *> kMenus[] = {
    {"ca", "Cadastros"},
    {"co", "Compras"},
    {"finn", "Financeiro"},
    {"ven", "Vendas"},
    {"com", "Comercial"},
    {"Apoio", "Apoio"},
    {"cont", "Contabilidade"},
    {"util", "Utilitários"},
    {"ace", "Acessos"},
    {"rel", "Relatórios"},
    {"Prod", "Produção"},
    {"sobre", "Sobre"},
    {"Frotas", "Frotas"},
    {"Gen", "Gerencial"},
};

// Items with a handler first, then, menu by menu, the items that do nothing.
// "VenPedConPv" has a handler but no click binding: only its routine key
// reaches it.
const Item kItens[] = {
    {"ca", "cadbenf", "Manutenção de Benefícios Tributários do Produto", Acao::Tela, "TFormBenf", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "caconfetiq", "&Configurar Etiquetas", Acao::Tela, "TFrmConfGEtiq", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "CadGtEntr", "Manutenção de Grupos de Tributações de Entrada", Acao::Tela, "TFormGtEntr", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "caregtrib", "Regime de Tributação", Acao::Tela, "TFormRegTrib", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "cadtmex", "Tipos de Motivos de Exclusão ", Acao::Tela, "TFormTmex", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "CadLayEtiqZebra", "Layout de Etiqueta Zebra", Acao::Tela, "TFormLayEtiqZebra", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "cancm", "Manutenção de NCM", Acao::Tela, "TFormNCM", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "fechar", "Sair", Acao::Sair, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coforfor", "Manutenção de Fornecedores", Acao::Tela, "TFormForn", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "comFornDistri", "Manutenção de distribuições", Acao::Tela, "TFormDistr", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coprocesta", "&Cesta Básica", Acao::Tela, "TFormCesta", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coproagrup", "Cadastro de Agrupamento", Acao::Tela, "TFormAgrup", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "ComProSugCad", "Imprimir Sugestão de Cadastro", Acao::Tela, "TFrmSugCad", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "ComProFam", "Família de Aplicações de Produtos", Acao::Tela, "TFormFam", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "ComProdImprEtiq", "Impressão de Etiquetas Zebra", Acao::Tela, "TFormImprEtiq", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "ComProAdminPro", "Administração de Produtos", Acao::Tela, "TFormAdmProduto", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coprocestaprop", "Proposta de Cesta Básica", Acao::Tela, "TFormCestaProp", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "confnf", "Entrada de Mercadoria", Acao::Tela, "TFormNF", Modo::Nenhum, nullptr, Trava::Total},
    {"co", "confmf", "Manutenção de Notas Fiscais Manifesto", Acao::Tela, "TFormNFMF", Modo::Nenhum, nullptr, Trava::Total},
    {"co", "ComEnLote", "Manutenção de Lote", Acao::Tela, "TFormLote", Modo::Nenhum, nullptr, Trava::Total},
    {"co", "CompEntrNfProd", "Entrada de Nota Fiscal de Produtor", Acao::Tela, "TFormNFProd", Modo::Nenhum, nullptr, Trava::Total},
    {"co", "ComPedEntPedCompra", "Entrada de Mercadoria", Acao::Tela, "TFormNFPedCompra", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "ComEntManNF", "Manutenção de Notas de Entrada", Acao::Tela, "TFormManNFEnt", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "ComEntrLote", "Manutenção de Entrada de Lote", Acao::Tela, "TFormEntrLote", Modo::Nenhum, nullptr, Trava::Total},
    {"co", "codevfor", "Devolução de Notas Fiscais p/ Fornecedor", Acao::Tela, "TFormNFDev", Modo::Nenhum, nullptr, Trava::Total},
    {"co", "codevforncar", "Devolução para Fornecedor por Carregamento", Acao::Tela, "TFormDevFornCar", Modo::Nenhum, nullptr, Trava::Total},
    {"co", "copreco", "Precificação", Acao::Tela, "TFormPreco", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finnbg", "Balanço Gerencial", Acao::Tela, "TFormBalanco_Gerencial", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finnbaipg", "Baixa de Títulos a Pagar", Acao::Tela, "TFormBaiRC", Modo::Texto, "PAGAR", Trava::Nenhuma},
    {"finn", "finpagcheque", "Pagamento com Cheque", Acao::Tela, "TFrmPagCheque", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finpagdocterceiros", "Pagamento com Cheque", Acao::Tela, "TFormPagDoc", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "fin_estbaicp", "Estorno de Baixas a Pagar", Acao::Tela, "TFormBaiEst", Modo::Texto, "PAGAR", Trava::Nenhuma},
    {"finn", "fincpsispag", "Arquivo de Pagamentos", Acao::Programa, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "fincpcancpagcheque", "Pagamento com Cheque", Acao::Tela, "TFrmCanCheque", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "GerDocConPagar", "Carteira de Documentos a Pagar", Acao::Tela, "TFormGerCartDoc", Modo::Texto, "PAGAR", Trava::Nenhuma},
    {"finn", "FinCPRel", "Relatório de Contas a Pagar", Acao::Tela, "TFormRelFin", Modo::Texto, "PAGAR", Trava::Nenhuma},
    {"finn", "finnrecefCar", "Efetivação de Carregamento", Acao::Tela, "TFormEf", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finnbairc", "Baixa de Títulos a Receber", Acao::Tela, "TFormBaiRC", Modo::Texto, "RECEBER", Trava::Nenhuma},
    {"finn", "finnrecdevdoc", "Devolução de Cheques", Acao::Tela, "TFormDevDoc", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finnreapdoc", "Reapresentação de Cheques", Acao::Tela, "TFormReapDoc", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finndepcustdescdoc", "Custodia de Cheque", Acao::Tela, "TFormCustCheque", Modo::Texto, "RECEBER", Trava::Nenhuma},
    {"finn", "fin_estbairc", "Estorno de Baixas a Receber", Acao::Tela, "TFormBaiEst", Modo::Texto, "RECEBER", Trava::Nenhuma},
    {"finn", "finrecprotesto", "Protesto de Títulos", Acao::Tela, "TFormProtesta", Modo::Texto, "CR", Trava::Nenhuma},
    {"finn", "FinRecEstprotesto", "Estorno de Protesto", Acao::Tela, "TFormEstProtesto", Modo::Texto, "CR", Trava::Nenhuma},
    {"finn", "fincranttit", "Antecipação de Títulos", Acao::Tela, "TFormAntTit", Modo::Texto, "RECEBER", Trava::Nenhuma},
    {"finn", "finrecvalebai", "Baixa de Vales", Acao::Tela, "TFormBaiVale", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "FinCRManValeRen", "Renegociação de Títulos", Acao::Tela, "TFormRenDocVale", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "FinCRBordDoc", "Borderô de Documentos", Acao::Tela, "TFormBorDoc", Modo::Texto, "RECEBER", Trava::Nenhuma},
    {"finn", "FinEstAnt", "Estorno de baixas", Acao::Tela, "TFormEstAnt", Modo::Texto, "RECEBER", Trava::Nenhuma},
    {"finn", "Finestcustche", "Estorno de custódia de cheque", Acao::Tela, "TFormEstCustCheque", Modo::Texto, "RECEBER", Trava::Nenhuma},
    {"finn", "GerDocConRec", "Carteira de Documentos a Receber", Acao::Tela, "TFormGerCartDoc", Modo::Texto, "RECEBER", Trava::Nenhuma},
    {"finn", "FinCRRel", "Relatório de Contas a Receber", Acao::Tela, "TFormRelFin", Modo::Texto, "RECEBER", Trava::Nenhuma},
    {"finn", "finnrecefBalcao", "Efetivação de Balcão", Acao::Tela, "TFormEf", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finreccaixabalcao", "Caixa Balcão", Acao::Tela, "TFormCaixaBalcao", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finreccaixabalcaotef", "Caixa Balcão", Acao::Tela, "TFormCaixaBalcaoTEF", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finncxestorno", "Estorno de Caixa", Acao::Tela, "TFormEstornoCaixa", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finncxestornofech", "Estorno de Fechamento de Caixa", Acao::Tela, "TFormEstFechCX", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "FinMvCxExtMvCx", "Extrato de Movimentação de Caixa", Acao::Tela, "TFrmExtrMovCx", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finntdvch", "Manutenção de Tipos de Devolução de Cheques", Acao::Tela, "TFormTDvCh", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "fincontas", "Manutenção de Contas Gerênciais", Acao::Tela, "TFormConta", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finncarprorrog", "Impressão de Cartas de Prorrogações de Vencimentos", Acao::Tela, "TFormECartaPr", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "fincfrete_ent", "Conhecimento de Frete - Entrada", Acao::Tela, "TFrmCFrete", Modo::Numero, "0", Trava::Nenhuma},
    {"finn", "fin_centro_custos", "Manutenção de Centro de Custos", Acao::Tela, "TFrmCentro_Custo", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "FinContrCob", "Controle de Cobrança", Acao::Tela, "TFormContrCob", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "FinDemContas", "Demonstrativo de Contas", Acao::Tela, "TFormDemContas", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "fincxvarejo", "Caixa Varejo", Acao::Tela, "TFrmCxVarejo", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "fingp", "Manutenção de Grupos Principais", Acao::Tela, "TFormGrupoPrinc", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "fincfrete_sai", "Conhecimento de Frete - Saída", Acao::Tela, "TFrmCFrete", Modo::Numero, "1", Trava::Nenhuma},
    {"ven", "venexportasarvel", "Exportar Força de Vendas", Acao::Programa, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "VenLpTabPreco", "Tabela de Preços", Acao::Tela, "TFormTabPreco", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venrca", "Manutenção de Vendedores / RCAs", Acao::Tela, "TFormRCA", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "VenSup", "Manutenção de Supervisores", Acao::Tela, "TFormSup", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venav", "Manutenção de Área de Venda", Acao::Tela, "TFormArea_Venda", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venprom", "Manutenção de Promotores", Acao::Tela, "TFormProm", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "vencg", "Manutenção de Grupos de Cliente", Acao::Tela, "TFormCliente_Grupo", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venclicli", "Clientes", Acao::Tela, "TFormCli", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "VenCliRelRef", "Referências de Clientes", Acao::Tela, "TFrmRelRefCli", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venvei", "Manutenção de Veículos", Acao::Tela, "TFormVeiculos", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venmot", "Manutenção de Motoristas", Acao::Tela, "TFormMot", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venaprov", "Aprovação de Pedidos", Acao::Tela, "TFormPVAprov", Modo::Texto, "TL", Trava::Nenhuma},
    {"ven", "venpvpvoa", "Pedido - Telemarketing Ativo", Acao::Tela, "TFormPV", Modo::Origem, "TL", Trava::Total},
    {"ven", "venpvpvop", "Pedido - Telemarketing Passivo", Acao::Tela, "TFormPV", Modo::Origem, "OP", Trava::Qualquer},
    {"ven", "venpedvarejo", "Pedido de Venda Varejo", Acao::Tela, "TFormPVvarejo", Modo::Texto, "BL", Trava::Total},
    {"ven", "VenPedECF", "ECF - Emissor de Cupom Fiscal", Acao::Tela, "TFormECF", Modo::Texto, "BL", Trava::Nenhuma},
    {"ven", "venpvqtdepv", "Qtde de Pedidos e Venda", Acao::Tela, "TFrmQtdePV", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venpedvoltarpedidos", "Voltar Pedidos", Acao::Tela, "TFormEstPed", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "VenPedpvAdmin", "Pedido - Administração", Acao::Tela, "TFormPV", Modo::OrigemAdmin, "TL", Trava::Total},
    {"ven", "consultapvcar", "Consulta Pedido de Venda Carregamento", Acao::Tela, "TFormConsultaPVCar", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "VenPedMaqECF", "Manutenção de Impressoras ECF", Acao::Tela, "TFormMaqECF", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "VenPedCancECF", "Cancelameto de Cupom Fiscal", Acao::Tela, "TFormCancelaCupomECF", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "VenPedECFUtil", "Utilitário ECF", Acao::Tela, "TFormECFUtil", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venpvbalcao", "Pedido de Venda Balcão", Acao::Tela, "TFormPVBalcao", Modo::Texto, "BL", Trava::Total},
    {"ven", "venpvcb", "Pedido de Venda Cesta Básica", Acao::Tela, "TFormPVCB", Modo::Texto, "BL", Trava::Total},
    {"ven", "vencestapropaprov", "Aprovação Proposta Cesta Básica", Acao::Tela, "TFormCestaPropAprov", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "vencestaep", "Entrada de Produção", Acao::Tela, "TFormCestaEP", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "vencestaop", "Produção de Cestas Básicas", Acao::Tela, "TFormCestaOP", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "vencarpv", "Carregamento por Pedido", Acao::Tela, "TFormCarPV", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venhoneywell", "HoneyWell - [v15.01.19.01]", Acao::Tela, "TFormHoneyWell", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venpvtrocaitem", "Alterar Item da Cesta Basica", Acao::Tela, "TFormCestaTroca", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "vencarcarnotas", "Montagem de Carregamento", Acao::Tela, "TFormCarNf", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "vencardiv", "Lançamento de Divergências", Acao::Divergencia, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "I1", "ReImprimir Mapa de Separação por Nota", Acao::Tela, "TFormImprMapaNF", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "VenCarTroca", "Trocar Itens do Carregamento", Acao::Tela, "TFormTrocaItem", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "VenCarRetNfCar", "EXCLUSÃO DE NOTA FISCAL DE CARREGAMENTO", Acao::Tela, "TFormRetNFCar", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venCarMapaColeta", "Imprimir Mapa de Coleta", Acao::Tela, "TFormImprMapaColeta", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venfatcancnf", "Cancelamento de Nota Fiscal", Acao::Tela, "TFormCancNF", Modo::Nenhum, nullptr, Trava::Total},
    {"ven", "venfatfat", "Faturar Carregamento", Acao::Faturamento, "TFormFat", Modo::Nenhum, nullptr, Trava::Total},
    {"ven", "venfatfatPed", "Faturar Pedido", Acao::FaturamentoPedido, "TFormFatPed", Modo::Nenhum, nullptr, Trava::Total},
    {"ven", "venfatimprnf", "Imprimir Notas Fiscais de Venda", Acao::Tela, "TFormImprNF", Modo::Texto, "I", Trava::Nenhuma},
    {"ven", "venfatimprbolLaser", "Boletos Laser", Acao::Programa, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venfatimprdp", "Imprimir Duplicatas", Acao::Tela, "TFormImprDP", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venfatimprNpromissoria", "Imprimir Promissórias", Acao::Tela, "TFormImprPromissoria", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venfatlistbol", "Imprimir Listagem de boletos", Acao::Tela, "TFrmRelBol", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venfatreimprnf", "ReImprimir Notas Fiscais de Venda", Acao::Tela, "TFormImprNF", Modo::Texto, "R", Trava::Nenhuma},
    {"ven", "VenFatEstCanNF", "Estorno de Cancelamento de Nota Fiscal", Acao::Tela, "TFormEstCancNF", Modo::Nenhum, nullptr, Trava::Total},
    {"ven", "venfatctrlvolumes", "Manutenção de Volumes", Acao::Tela, "TFormManVol", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venfatctrltranspnf", "Controle do Transporte de Notas Fiscais", Acao::Tela, "TFormCtrlTranspNF", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "VenFatNFE", "NF-e", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venfatconfirmseppv", "Confirmar Separação de Pedido", Acao::Tela, "TFormConfirmSepPV", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "ManutenoNotaFiscaldeSada1", "Manutenção de Notas de Saída", Acao::Tela, "TFormManNFSai", Modo::Nenhum, nullptr, Trava::Total},
    {"ven", "transfernciaentreFiliais1", "Transferência entre Filiais", Acao::Tela, "TFormTransfEstoque", Modo::Nenhum, nullptr, Trava::Total},
    {"ven", "vendevnf", "Devolução de Notas Fiscais", Acao::Tela, "TFormDevNF", Modo::Nenhum, nullptr, Trava::Total},
    {"ven", "venCtrlLote", "Controle de Lote", Acao::Tela, "TFrmCtrlLote", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "ventdvnf", "Motivos de Devolução de Nota Fiscal", Acao::Tela, "TFormTDVNF", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "comcomisaoprod", "Manutenção de Comissões", Acao::Tela, "TFormCRCE", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "comcomissaoTC", "Manutenção de Comissões por Tipo de Cobrança", Acao::Tela, "TFormCRTC", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "comcomissaorecalccom", "Recalcular Comissões", Acao::Tela, "TFormReCalcCom", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "comadmcarteira", "Administração de Clientes", Acao::Tela, "TFormAdmCarteira", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "complespcli", "Manutenção dos Planos de Pagamentos do Cliente", Acao::Tela, "TFormCliPP", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "commetasrca", "Manutenção de Meta Vendedor", Acao::Tela, "TFrmMetaRCA", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "commetascli", "Manutenção de Meta Cliente", Acao::Tela, "TFrmMetaCLI", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "ComMetaMRD", "Meta de Rca por Negócio", Acao::Tela, "TFormMetaRcaDistri", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "comcamp", "Manutenção de Campanhas", Acao::Tela, "TFormCamp", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "vencotasvenda", "Cotas de Venda", Acao::Tela, "TFrmCota_Venda", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "venvendasrca", "Manutenção de Vendas por RCA", Acao::Tela, "TFrmVendasRCA", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "commaladireta", "Mala Direta", Acao::Tela, "TFrmMalaDireta", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "comexportcart", "Exportar a Carteira", Acao::Tela, "TFrmExportCart", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "vendaAtu", "Atualização de Preços de Pedido", Acao::Tela, "TFormAtuPrecPed", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "ComerBrinde", "Manutenção de Campanhas", Acao::Tela, "TFormBrinde", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "ComPoPro", "Ponto de Pedido", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "ComPromocao", "Administração de Promoção", Acao::Tela, "TFormPromocao", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"Apoio", "apoio_adm_prospect", "Administração de Prospects", Acao::Tela, "TFormAdmProspect", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"Apoio", "apoio_canal_atendimento", "Canais de Atendimento", Acao::Tela, "TFormCanal_Atendimento", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"Apoio", "ApoioMetaVen", "Manutenção de Meta Vendedor Apoio", Acao::Tela, "TFormMetaVendedorApoio", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"Apoio", "ApoioManVisitas", "Manutenção de visitas", Acao::Tela, "TFrmManVisitas", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"Apoio", "apoioReagVisitas", "Reagendamento de visitas", Acao::Tela, "TFrmReagVisitas", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contexport", "Exportação Contábil", Acao::Programa, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contMovimentacao", "Movimentação Contábil", Acao::Programa, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contvinscr", "Verificar Inscrições Estaduais", Acao::Tela, "TFormVInscr", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contrvencpf", "Apuração de Venda para CPF", Acao::Tela, "TFrmLFApVenCPF", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contlfpiscofins", "Relatório de PIS/COFINS", Acao::Tela, "TFormLFPISCOFINS", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contlfreginvcred", "Registro de Inventário  - credito", Acao::Tela, "TFormLFRegInvCredito", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contlfregsaicpf", "Registro de Saídas", Acao::Tela, "TFormLFRegSaiCPF", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contlfregsaiItem", "Registro de Saídas por Item da Portaria e por CFOP", Acao::Tela, "TFormLFRegItem", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contlfrea", "REA - POR ITEM E CFOP", Acao::Tela, "TFormLFREA", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contLivroEletronico", "Livro Eletrônico", Acao::Tela, "TFormLivro_Eletronico", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contImportarECF", "Importar dados ECF", Acao::Tela, "TFormImportaECF", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"util", "utilconfrontofiscal", "Confronto Fiscal", Acao::Tela, "TFrmConfrontoFiscal", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"util", "utilconsultaNF", "Consultar Nota Fiscal", Acao::Tela, "TFormConsultaNF", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"util", "utilctrlcontagemest", "Controle da Contagem de Estoque", Acao::Tela, "TFrmCtrlContagemEst", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"util", "utilcontagemest", "Contagem de Estoque", Acao::Tela, "TFrmContagemEst", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"util", "utilimportacfrete", "Importar Conhecimento de Frete", Acao::Tela, "TFrmCFreteXml", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"util", "ManutenodeQuantidadeDivergente1", "Manutenção da Quantidade Divergente", Acao::Tela, "TFormMnQtdeDiverg", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"util", "UtilMensagem", "Mensagem", Acao::Tela, "TFormMensagem", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"util", "UtiProsoft", "Ambiente Prosoft", Acao::Tela, "TFormProSoft", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"util", "UtiVIncr", "Verificar Inscrições Estaduais", Acao::Tela, "TFormVInscr", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"util", "UtiZezuri", "Ambiente Zezuri", Acao::Tela, "TFormAmbienteZezuri", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"util", "utilimportpc", "Importadora PC", Acao::Tela, "TFormImportPC", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ace", "acealtsenha", "Alterar Senha", Acao::Tela, "TFrmAlterarSenha", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"rel", "relEst", "Estoque - Preços", Acao::Tela, "TFrmRelEstPreco", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"rel", "relwsync", "Sincronização Web", Acao::SincronizacaoWeb, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"rel", "relclicomppro", "Clientes X Produto", Acao::Tela, "TFrmRelCliCompPro", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"rel", "relcliqtdeanimais", "Clientes X Qtde Animais", Acao::Tela, "TFrmRelCliQtdeAnimais", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"rel", "relvendaCPF", "Vendas X CNPJ/CPF", Acao::Tela, "TFrmRelVenCPF", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"rel", "RelMeta", "Meta X Faturamento", Acao::Tela, "TFrmRelMetaFat", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"rel", "tribinv1", "Tributação dos Produtos", Acao::TributacaoProdutos, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"rel", "relprecmedio", "Relatório de Preço Médio", Acao::Tela, "TFrmRelPrecMedio", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"rel", "relrelEst", "Relatório de Estoque", Acao::Tela, "TFrmRelEst", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"rel", "relvenacu", "venda acumulada", Acao::Tela, "TFormVenAcumulada", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"rel", "RelRelFechCarga", "Imprimir Relatório de Fechamento de Carga", Acao::Tela, "TFormRelFechCarga", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"rel", "RelRelNfi", "Entradas e Saidas por Produto", Acao::Tela, "TFrmRelNFI", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"rel", "RelReltotalVenCpf", "Relatório Total de Vendas para CPF", Acao::Tela, "TFormRelTotalVenCPF", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"rel", "RelLancConfCega", "Lançamento de Conferência Cega", Acao::Tela, "TFormLancConfCega", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"rel", "RelAnaConfCega", "Análise de Conferência Cega", Acao::Tela, "TFormConfCega", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"rel", "RelFluxoCaixa", "Fluxo de Caixa", Acao::Tela, "TFormFluxoCaixa", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"Prod", "ProdICP", "Manutenção de Ítens de Custo", Acao::Tela, "TFormICustoPro", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"Prod", "ProdCompPro", "Composição de Produto", Acao::Tela, "TFormCompPro", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"Prod", "ProdOP", "Manutenção de Ordens de Produção", Acao::Tela, "TFormOP", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"Prod", "ProdNFEP", "Entrada de Produção", Acao::Tela, "TFormNFEP", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"Prod", "ProdConsultaOP", "Consulta Ordem de Produção", Acao::Tela, "TFormConsultaOP", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"Frotas", "FrotasTServ", "Manutenção de Tipos de Serviços", Acao::Tela, "TFormTipoServico", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"Frotas", "FrotasLancServ", "Lançamento de Serviços", Acao::Tela, "TFormServico", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "caban", "Manutenção de Bancos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "caBoletos", "Boletos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "caconf", "Configurações do Sistema", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "cacbo", "Manutenção de C.B.O.s - Códigos Brasileiros de Ocupações", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "cacfop", "Manutenção de C.F.O.P.s - Códigos Fiscais de Operações", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "cadepe", "Manutenção de Departamentos de Empresas", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "caemp", "Manutenção de Empresas", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "cauf", "Manutenção de Estados", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "cafun", "Manutenção de Funcionários", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "cafunc", "Manutenção de Funções", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "cagt", "Manutenção de Grupos de Tributações", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "cagtfederal", "Grupos de Tributação Federal", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "comestgt", "Manutenção dos Grupos de Tributações Especiais", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "caopnf", "Manutenção de Operações da Nota Fiscal", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "capais", "Manutenção de Países", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "capcred", "Manutenção de Proteções ao Crédito", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "casece", "Manutenção de Seções de Empresas", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "CadMotNV", "Motivos de Não Venda", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "CadFeriados", "Manutenção de Feriados", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "CadAjusteCusto", "Ajuste de Custos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "cadConcCartao", "Conciliação de Documentos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "meta", "Administração de Metas", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "CadDescPv", "Desconto de Pedido de Venda", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ca", "atualCusto", "Atualizar Custo", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "cogce", "Manutenção de Gerentes de Categorias", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "corep", "Representante de Fornecedor", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coproapp", "Manutenção de Aplicações de Produtos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coproatucreal", "Atualizar Custo Real", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coprocat", "Manutenção de Categorias", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coprodepp", "Manutenção de Departamentos de Produtos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coprolistpro", "Listagem de produtos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coproembpro", "Embalagens de Produtos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coprosit", "Situações de Produtos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "copromarcas", "Marcas", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "copropro", "Produtos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coprosecp", "Manutenção de Seções de Produtos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coproseg", "Segmentos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coproscat", "Manutenção de SubCategorias", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coprosseg", "Subsegmentos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "copc", "Pedidos de Compra", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "cosug", "Sugestão de Compra", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "compdesag", "Desagregação", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coatuentr", "Atualização de Entradas", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coatupre", "Atualização de Preços", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coautrec", "Autorização de Recebimento de Mercadorias", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "copedcompra", "Manutenção de Pedidos de Compra", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coprecmarj", "Preços e Margens", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "copreccolunas", "Colunas de Preços", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "CompConPed", "Consulta Pedido de Compra", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "cotrib", "Tributação", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "CoTribPro", "Tributação por Produto", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coTribEmpTransf", "Tributação de Transferência entre Filiais", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coBenef", "Manutenção de Benefícios Tributários", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coTribBenef", "Tributação por Benefício", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coProServ", "Cadastro de Serviços", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coPVServ", "Notas de Serviço", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"co", "coNFImport", "Entrada de Importação", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finnpagman", "Contas a Pagar", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finnpagrendoc", "Renegociação de Documentos a Pagar", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finnrecman", "Contas a Receber", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finnrecrendoc", "Renegociação de Documentos a Receber", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "ImprimirBoleto1", "Imprimir Boleto", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "FinCRManValeLan", "Lançamento de Vales", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finrecacertocaixa", "Acerto de Caixa", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finncxcx", "Caixas/Bancos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finncxfech", "Fechamento de Caixa", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finncxlanccx", "Lançamentos no Caixa", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finncxtransf", "Transferência entre Caixas", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "fingc", "Manutenção de Grupo de Contas", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finntbon", "Manutenção de Tipos de Bônus", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finntb", "Manutenção de Tipos de Baixa", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finntc", "Manutenção de Tipos de Cobrança", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "finntcxmv", "Manutenção de Tipos de Movimentação do Caixa", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"finn", "FinRelPlanoContas", "Plano de Contas", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venprac", "Praças", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venlpllp", "Livros de Preços", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venlpclp", "Colunas de Livros de Preços", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venlplp", "Listas de Preços", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venrota", "Manutenção de Rotas", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venloc", "Manutenção de Localidades", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venreg", "Manutenção de Regionais", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venra", "Manutenção de Ramos de Atividades", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venpp", "Planos de Pagamento", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venpvapoioor", "Origens de Pedido", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "VenPvApoioAC", "Autorizações de Crédito", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venpvapoioap", "Aprovações de Pedido", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venpedCarPed", "Carregamento de Pedidos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venpvpvob", "Pedido - Balcão", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venpvmapped", "Separação por Pedido", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venpvreimpmappv", "ReImprimir Mapa de Pedido", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "VenPedConPv", "Consulta Pedido de Venda", Acao::Tela, "TFormConsultaPV", Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "vencarcarped", "Montagem de Carregamento", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "vencarlcar", "Listagem de Carregamentos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "vencarreimprmapa", "ReImprimir Mapa de Separação", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "vencarretcar", "Exclusão de Pedido de Carregamento", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venfatexped", "Expedição de Carregamentos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venfatimprbol", "Imprimir Boletos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venfatimprrascnf", "Imprimir Rascunho", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venfatrelfatdia", "Relatório de Faturamento Diário", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venimprdanfe", "Imprimir DANFE", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venfatimprrom", "Imprimir Romaneios de Entrega", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "VenFatNFCCe", "Carta de Correção Eletrônica", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venadmcarreg", "Administração de Carregamentos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venport", "Portaria", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venavarias", "Avarias", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ven", "venImprCodBarras", "Imprimir Códigos de Barras", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "comcomissaocatvend", "Categorias de Vendedores", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "comcomissaocatprod", "Categorias de Produtos", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"com", "ComDescQtde", "Política de Desconto por Quantidade", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"Apoio", "ApoioClassifven", "Classificação de Vendedores", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "controi", "Gerar Arquivos ROI", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contlistvressarc", "Valor de Ressarcimento", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contlfapicms", "Registro de Apuração do ICMS", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contlfcredout", "Registro de Crédito Outorgado", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contlfregent", "Registro de Entradas", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contlfreginv", "Registro de Inventário", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contlfregsai", "Registro de Saídas", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contlfregsaicfop", "Registro de Saídas por CFOP", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contlfressarc", "Ressarcimento de ICMS", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "contsintegra", "Sintegra", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "ContSped", "SPED Fiscal", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"cont", "ConSPEDPISCOFINS", "SPED PIS/COFINS", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"util", "utilbckup", "Aplicativo de Backup", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"util", "utilFrac", "Fracionamento", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"util", "utilLayoutdeNotasFiscais", "Layout de Notas Fiscais", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"ace", "aceusu", "Manutenção de Usuários", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"rel", "RelEstRetro", "Estoque Retroativo", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
    {"Gen", "Gerencial", "Gerencial", Acao::Nada, nullptr, Modo::Nenhum, nullptr, Trava::Nenhuma},
};

// Linear, case-sensitive search over the UTF-8 bytes of the whole table. Returns a pointer into
// the static array, or nullptr when no entry matches.
const Item *procuraItem(const QString &nome)
{
    // Converted once, so each comparison in the loop is a QByteArray against a C string.
    const QByteArray n = nome.toUtf8();
    for (const Item &item : kItens)
        if (n == item.nome)
            return &item;
    return nullptr;
}

// Turns an item's mode into the value MostraTela receives. Example: "fincfrete_sai" has Numero
// with "1", so its screen gets the int 1; "venpvpvop" has Origem, so it gets the list ("OP",
// false).
QVariant modoDoItem(const Item &item)
{
    // A null valor becomes an empty string, so the Texto and Numero cases need no null check. An
    // empty string converts to 0 under Numero.
    const QString valor = QString::fromUtf8(item.valor ? item.valor : "");
    switch (item.modo) {
    case Modo::Nenhum:
        return QVariant();
    case Modo::Texto:
        return valor;
    case Modo::Numero:
        // toInt gives 0 for "0" and also for text that is not a number. The two freight entries
        // are the only Numero items, and they differ by this value alone.
        return valor.toInt();
    case Modo::Origem:
        // The origin comes from the item name, not from valor: "venpvpvop" gives "OP" and the
        // other Origem item gives "TL". The second element is the administrator flag, off here.
        return QVariantList{QString::fromUtf8(item.nome) == QLatin1String("venpvpvop") ? QStringLiteral("OP")
                                                                                       : QStringLiteral("TL"),
                            false};
    case Modo::OrigemAdmin:
        // Only "VenPedpvAdmin" uses this mode; its screen gets ("TL", true).
        return QVariantList{QStringLiteral("TL"), true};
    }
    // Reached only for a Modo value outside the listed enumerators.
    return QVariant();
}

// One refusal text shared by the lock check in travadoPorContagem and the exception in
// executaFaturamentoPedido. The function-local static is built on first use.
const QString &textoContagemAberta()
{
    static const QString texto = QStringLiteral(
        "Esta tela não pode ser aberta!\r\nEnquanto estiver aberto o processo de contagem de estoque.");
    return texto;
}

// The retail order entry carries the trade name its screen carries.
QString captionDoItem(const Item &item)
{
    const QString caption = QString::fromUtf8(item.caption);
    // Compared by name, so only that entry gets the suffix. The result feeds both the action text
    // and ItensMenuClassico, so the two always agree.
    if (qstrcmp(item.nome, "venpedvarejo") == 0)
        return caption + QStringLiteral(" - ") + kv::NomeClienteVarejo();
    return caption;
}

// True (and the refusal shown) when the item's lock holds.
bool travadoPorContagem(const Item &item)
{
    // Nenhuma skips the database. Total asks only about full counts and Qualquer about any open
    // count. Example: while only a partial count is open, "venpvpvop" (Qualquer) is refused and
    // "venpvpvoa" (Total) opens.
    if (item.trava == Trava::Nenhuma || !kv::ContagemEstoqueAberta(item.trava == Trava::Qualquer))
        return false;
    // Code 8 is the same one executaItem passes for its open-order refusal.
    Mensagem(textoContagemAberta(), 8);
    return true;
}

// Runs the order invoicing item. Unlike travadoPorContagem, it always asks about full counts only,
// whatever the trava value is. It turns the refusal into an exception so that it lands in the same
// catch as failures raised by MostraTela.
void executaFaturamentoPedido(const Item &item)
{
    // The lock and the screen's own start share one guard: whatever fails is
    // shown as a warning here, not by the application's handler.
    try {
        // Any lock other than Nenhuma leads to ContagemEstoqueAberta(false) here; the only item
        // routed to this function has Total.
        if (item.trava != Trava::Nenhuma && kv::ContagemEstoqueAberta(false))
            throw Exception(textoContagemAberta());
        // No mode is passed, unlike the Tela branch of executaItem.
        kv::MostraTela(QString::fromUtf8(item.tela));
    } catch (const EAbort &) {
        throw;
    } catch (const kv::BaseException &e) {
        // Code 4 here against 8 in travadoPorContagem, so order invoicing shows the same refusal
        // text differently from the other locked screens. Exceptions of other types are not caught
        // and reach the caller.
        Mensagem(e.message(), 4);
    }
}

// Dispatches one table entry by its kind of action, and each branch returns on its own. Lock
// checks come before any screen is created, so a refused item leaves no screen behind.
void executaItem(const Item &item)
{
    switch (item.acao) {
    // Reached only by direct calls to ExecutaItemMenuClassico, since the menu bar connects no
    // handler to these items.
    case Acao::Nada:
        return;
    case Acao::Tela:
        if (travadoPorContagem(item))
            return;
        // Only the print item calls RestringePrivilegios, with an empty argument, after the lock
        // check and before its screen opens. The reprint item uses the same screen class but skips
        // this call.
        if (qstrcmp(item.nome, "venfatimprnf") == 0)
            RestringePrivilegios(QString());
        // Example: "finnbairc" opens TFormBaiRC with the text "RECEBER", while "finnbaipg" opens
        // the same class with "PAGAR".
        kv::MostraTela(QString::fromUtf8(item.tela), modoDoItem(item));
        return;
    case Acao::Faturamento:
        // The lock is checked before the open-screen test, so when both hold the user sees the
        // count message.
        if (travadoPorContagem(item))
            return;
        // Any of these three order screen classes being open blocks the invoicing of loadings.
        // TFormPVBalcao and TFormPVCB are not part of this test.
        if (kv::TelaExiste(QStringLiteral("TFormPV")) || kv::TelaExiste(QStringLiteral("TFormPVAprov"))
            || kv::TelaExiste(QStringLiteral("TFormPVvarejo"))) {
            Mensagem(QStringLiteral("Esta tela não pode ser aberta enquanto houver alguma tela de pedido aberta.\r\n"
                                    "Feche as telas de pedido e tente novamente."),
                     8);
            return;
        }
        // Opened without a mode.
        kv::MostraTela(QString::fromUtf8(item.tela));
        return;
    case Acao::FaturamentoPedido:
        // Kept in its own function because its failures are reported as warnings inside
        // executaFaturamentoPedido.
        executaFaturamentoPedido(item);
        return;
    case Acao::Programa:
        // The program is chosen by the item's name; the table holds no command line for it.
        kv::ExecutaProgramaMenu(QString::fromUtf8(item.nome));
        return;
    case Acao::Sair:
        // Calling an empty std::function throws std::bad_function_call, so the exit item does
        // nothing until the hook is assigned.
        if (kv::FechaFormPrincipalHook)
            kv::FechaFormPrincipalHook();
        return;
    case Acao::Divergencia: {
        // Reads a configuration flag for the current company; the :0 placeholder is bound to
        // CodigoEmpresa.
        const QString mapa =
            RetornaValor(QStringLiteral("Select confmappv from conf where confempparcod = :0"), CodigoEmpresa).toString();
        // Only the exact text "S" opens TFormDivPV. A null, empty or any other value opens
        // TFormDivCar.
        kv::MostraTela(mapa == QLatin1String("S") ? QStringLiteral("TFormDivPV") : QStringLiteral("TFormDivCar"));
        return;
    }
    case Acao::SincronizacaoWeb:
        // The address comes from EnderecoSincronizacaoWeb, built from the connection server and
        // the configured port.
        AbreURL(kv::EnderecoSincronizacaoWeb(), QStringLiteral("H"));
        return;
    case Acao::TributacaoProdutos:
        // Always writes the same file name in the folder PastaDesktop returns, replacing any
        // earlier listing. Failures raised by GravaTributacaoProdutos reach the caller.
        kv::GravaTributacaoProdutos(QDir(PastaDesktop()).filePath(QStringLiteral("TributacaoInv.txt")));
        return;
    }
}

// The listing's lines, counted per page of 80.
class ListagemTributacao
{
public:
    // Holds a reference, so the QFile must outlive the listing and stay open while lines are
    // written.
    explicit ListagemTributacao(QFile &arquivo) : m_arquivo(arquivo) {}

    // Raw bytes that are not counted as lines; used for printer control codes and form feeds.
    void escreve(const QByteArray &bytes) { m_arquivo.write(bytes); }

    // Writes one counted line, first starting a new page when 80 lines are already on the current
    // one. Header lines count too, so each page holds 8 header lines and 72 body lines, which is
    // 36 products at two lines each.
    void linha(const QString &texto)
    {
        // Tested before writing, so it is the 81st line that triggers the break, not the 80th.
        if (m_linhas == 80) {
            // The closing rule goes out through escreve, so it is not counted and cannot itself
            // trigger a break.
            escreve(Replica(QLatin1Char('-'), 133).toLatin1() + "\r\n");
            // Form feed ejects the page.
            escreve("\f");
            ++m_pagina;
            m_linhas = 0;
            // m_linhas is already 0 here, so the eight linha calls inside cabecalho cannot
            // re-enter this branch.
            cabecalho();
        }
        // toLatin1 replaces each character outside Latin-1 with '?', so text prints as written
        // only if it stays within Latin-1.
        escreve(texto.toLatin1() + "\r\n");
        ++m_linhas;
    }

    // Writes the eight-line page header through linha, so it counts toward the page's 80 lines.
    // m_nome, m_inscricao and m_documento must be set before the first call, as
    // GravaTributacaoProdutos does.
    void cabecalho()
    {
        // A 133-dash inner rule; with a bar on each side it matches the 135-character width of the
        // other lines.
        const QString tracos = Replica(QLatin1Char('-'), 133);
        // The top border is the full 135-dash line, longer than the inner rules.
        linha(Replica(QLatin1Char('-'), 135));
        linha(QStringLiteral("|")
              + Alinha(QStringLiteral("T R I B U T A C A O    D O S    P R O D U T O S"), 133, QStringLiteral("c"), false)
              + QStringLiteral("|"));
        // "| " plus 132 columns plus "|" keeps this line at 135 characters.
        linha(QStringLiteral("| ") + Alinha(m_nome, 132, QStringLiteral("e"), false) + QStringLiteral("|"));
        // After "| ", the 51 and 81 columns plus the closing bar give the same 135-character
        // width.
        linha(QStringLiteral("| ")
              + Alinha(QStringLiteral("INSCRICAO ESTADUAL : ") + m_inscricao, 51, QStringLiteral("e"), false)
              + Alinha(QStringLiteral("C.N.P.J. ") + m_documento, 81, QStringLiteral("e"), false) + QStringLiteral("|"));
        // The page number is zero-padded to six digits, so page 3 prints as "Folha : 000003".
        linha(QStringLiteral("| ")
              + Alinha(QStringLiteral("Folha : ") + QStringLiteral("%1").arg(m_pagina, 6, 10, QLatin1Char('0')), 49,
                       QStringLiteral("e"), false)
              + Replica(QLatin1Char(' '), 83) + QStringLiteral("|"));
        linha(QStringLiteral("|") + tracos + QStringLiteral("|"));
        // Column widths 91, 20 and 20 with four bars give 135. The product rows in
        // GravaTributacaoProdutos reuse these columns.
        linha(QStringLiteral("|") + Alinha(QStringLiteral("PRODUTO"), 91, QStringLiteral("c"), false) + QStringLiteral("|")
              + Alinha(QStringLiteral("GRUPO TRIB. Estadual"), 20, QStringLiteral("c"), false) + QStringLiteral("|")
              + Alinha(QStringLiteral("GRUPO TRIB. Interes."), 20, QStringLiteral("c"), false) + QStringLiteral("|"));
        linha(QStringLiteral("|") + tracos + QStringLiteral("|"));
    }

    // Public so GravaTributacaoProdutos can fill in the company fields after construction;
    // cabecalho reads them on every page.
    QString m_nome, m_inscricao, m_documento;

private:
    QFile &m_arquivo;
    // Lines written on the current page, reset to 0 at each break.
    int m_linhas = 0;
    // Page number shown in the header. It starts at 1 and is incremented before the next page's
    // header is written.
    int m_pagina = 1;
};

} // namespace menuclassico

} // namespace

namespace kv {

// Empty by default. executaItem checks it before calling, so the exit item does nothing until some
// caller assigns it.
std::function<void()> FechaFormPrincipalHook;

// Returns the top-level menus as (object name, caption) pairs in menu bar order.
QList<QPair<QString, QString>> MenusClassicos()
{
    QList<QPair<QString, QString>> menus;
    for (const auto &menu : menuclassico::kMenus)
        menus.append({QString::fromUtf8(menu.first), QString::fromUtf8(menu.second)});
    return menus;
}

// Lists the table entries grouped by menu in kMenus order, and within each menu in table order.
// Unlike CriaMenuClassico, it includes "VenPedConPv".
QList<ItemMenuClassico> ItensMenuClassico()
{
    QList<ItemMenuClassico> itens;
    // Menus form the outer loop and the whole table the inner one, so the result is grouped by
    // menu even though kItens mixes menus in its second half.
    for (const auto &menu : menuclassico::kMenus) {
        for (const menuclassico::Item &item : menuclassico::kItens) {
            // C-string comparison on the menu key; entries of other menus are skipped.
            if (qstrcmp(item.menu, menu.first) != 0)
                continue;
            ItemMenuClassico i;
            i.menu = QString::fromUtf8(item.menu);
            i.nome = QString::fromUtf8(item.nome);
            i.caption = menuclassico::captionDoItem(item);
            // A null screen class becomes an empty string.
            i.tela = QString::fromUtf8(item.tela ? item.tela : "");
            // True for every entry whose action is not Nada, and also for "VenFatNFE" and
            // "ComPoPro", which are Nada in the table. CriaMenuClassico still connects no handler
            // to those two.
            i.temHandler = item.acao != menuclassico::Acao::Nada || qstrcmp(item.nome, "VenFatNFE") == 0
                           || qstrcmp(item.nome, "ComPoPro") == 0;
            // The taxation listing is reached through its routine key only.
            i.visivel = qstrcmp(item.nome, "tribinv1") != 0;
            itens.append(i);
        }
    }
    return itens;
}

// Lets a caller test a name before calling ExecutaItemMenuClassico, which throws on an unknown
// name.
bool ExisteItemMenuClassico(const QString &nome)
{
    return menuclassico::procuraItem(nome) != nullptr;
}

// Single entry point for running an item; every connected menu action calls it with its name.
void ExecutaItemMenuClassico(const QString &nome)
{
    const menuclassico::Item *item = menuclassico::procuraItem(nome);
    // The exception message carries the unknown name as given.
    if (!item)
        throw Exception(QStringLiteral("Item de menu desconhecido: ") + nome);
    menuclassico::executaItem(*item);
}

// Builds the menu bar with parent as its owner. Each submenu and action gets the table's object
// name, and item text comes from captionDoItem, so it matches ItensMenuClassico.
QMenuBar *CriaMenuClassico(QWidget *parent)
{
    auto *barra = new QMenuBar(parent);
    barra->setObjectName(QStringLiteral("MainMenu1"));
    for (const auto &menu : menuclassico::kMenus) {
        QMenu *submenu = barra->addMenu(QString::fromUtf8(menu.second));
        submenu->setObjectName(QString::fromUtf8(menu.first));
        // Set once the first Nada item of this submenu is added; from then on no separator goes in
        // front of Nada items.
        bool semHandler = false;
        for (const menuclassico::Item &item : menuclassico::kItens) {
            // "VenPedConPv" gets no action at all, so its screen is reached only through
            // ExecutaItemMenuClassico.
            if (qstrcmp(item.menu, menu.first) != 0 || qstrcmp(item.nome, "VenPedConPv") == 0)
                continue;
            const bool nada = item.acao == menuclassico::Acao::Nada;
            // A separator goes before "fechar" and before the first Nada item of a non-empty
            // submenu. For "ca" the result is seven screens, a separator, "Sair", a separator,
            // then the Nada items. In "ven" the first Nada item is "VenFatNFE", among the handler
            // items, so the separator falls there and none goes before "venprac". In "Gen" the
            // only item is Nada and the submenu is still empty, so no separator is added.
            if (qstrcmp(item.nome, "fechar") == 0 || (nada && !semHandler && !submenu->isEmpty()))
                submenu->addSeparator();
            // Sticky, so once one Nada item is seen, later ones in the same submenu get no
            // separator.
            semHandler = semHandler || nada;
            QAction *acao = submenu->addAction(menuclassico::captionDoItem(item));
            const QString nome = QString::fromUtf8(item.nome);
            acao->setObjectName(nome);
            // Alt+F4 triggers the exit item, which then takes the same click path as a mouse
            // selection.
            if (nome == QLatin1String("fechar"))
                acao->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
            // Kept in the bar but hidden, so the action and its object name exist while only its
            // routine key reaches it.
            if (nome == QLatin1String("tribinv1"))
                acao->setVisible(false);
            // Checkable even though it is a Nada item with no handler, so clicking it only toggles
            // its check state.
            if (nome == QLatin1String("comestgt"))
                acao->setCheckable(true);
            // The action is the connection's context object, so the connection ends with the
            // action. The lambda captures the name by value and runs the item through
            // ExecutaItemMenuClassico, wrapped by guarded together with the action.
            if (!nada)
                QObject::connect(acao, &QAction::triggered, acao,
                                 [nome, acao] { guarded(acao, [&nome] { ExecutaItemMenuClassico(nome); }); });
        }
    }
    return barra;
}

// Answers whether the current company has an open stock count. With qualquerContagem false, only
// counts with inv_parcial 'N' are considered, so an open partial count is ignored.
bool ContagemEstoqueAberta(bool qualquerContagem)
{
    // Both queries consider only rows with inv_sta 'AB' for the company.
    const QString sql = qualquerContagem
                            ? QStringLiteral("select inv_id from inventario where inv_sta='AB' and inv_empparcod =")
                            : QStringLiteral("select inv_id from inventario where inv_parcial ='N' and inv_sta='AB' and "
                                             "inv_empparcod =");
    // The company code is appended as a number instead of being bound. limit 1 keeps the query to
    // one row, since only existence matters.
    return ExisteRegistro(sql + QString::number(CodigoEmpresa) + QStringLiteral("  limit 1"));
}

// Example: with ServidorConexao "srv" and a configured port "8080", the result is "srv:8080"
// followed by the fixed path. With no port, the colon is left out.
QString EnderecoSincronizacaoWeb()
{
    const QString porta =
        RetornaValor(QStringLiteral("select confwebporta from conf where confempparcod=:0"), CodigoEmpresa).toString();
    // Starts from ServidorConexao exactly as stored; no scheme is added here.
    QString endereco = ServidorConexao;
    // A null or empty port value leaves the address without a port.
    if (!porta.isEmpty())
        endereco += QLatin1Char(':') + porta;
    return endereco + QStringLiteral("/kelvora/");
}

// Writes the taxation listing to the given path. It writes printer setup bytes, then a page header
// with the company's data, then one boxed row per product lacking a tax group code, then every tax
// group.
void GravaTributacaoProdutos(const QString &arquivo)
{
    QFile f(arquivo);
    // Truncate discards any earlier content. If the file cannot be opened, it throws with the path
    // in native separators and Qt's error text.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(QDir::toNativeSeparators(arquivo), f.errorString()));
    // Page counting starts here. The setup bytes below go out through escreve and are not counted
    // as lines.
    menuclassico::ListagemTributacao listagem(f);
    // Letter quality off, 10 characters per inch, condensed, 1/8" spacing.
    listagem.escreve(QByteArray("\x1bx\0", 3));
    listagem.escreve("\x1bP");
    listagem.escreve("\x1b\x0f");
    listagem.escreve("\x1b" "0");

    // The three company fields come back as one list. value() returns an invalid QVariant for an
    // index past the end, so a shorter list leaves the matching header fields empty.
    const QVariantList empresa =
        RetornaValor(QStringLiteral("Select pardes,parierg,parcnpjcpf from par where parcod = :0"), CodigoEmpresa)
            .toList();
    listagem.m_nome = empresa.value(0).toString();
    listagem.m_inscricao = empresa.value(1).toString();
    // The document number is formatted by FormataCNPJCPF before the header prints it.
    listagem.m_documento = FormataCNPJCPF(empresa.value(2).toString());
    // The first header is written only after the company fields are set; later headers come from
    // linha at each page break.
    listagem.cabecalho();

    // Rule between product rows, 135 characters including its bars.
    const QString tracos = QStringLiteral("|") + Replica(QLatin1Char('-'), 133) + QStringLiteral("|");
    // Both tax group columns of each product row are left as 20 blanks.
    const QString vazio = Replica(QLatin1Char(' '), 20);
    // Selects the current company's products whose estgtcode or estgtcodi is null or zero, ordered
    // by product code.
    auto produtos = AbreConsulta(QStringLiteral(
                                     "select estprocod, prodes as descricao from vw_produto where ssegcod = prossegcod "
                                     "and estempparcod = :0 and (estgtcode is null or estgtcode = 0 or estgtcodi is null "
                                     "or estgtcodi = 0) order by estprocod"),
                                 CodigoEmpresa);
    // Each product takes two counted lines, its row and a rule.
    for (; !produtos->Eof(); produtos->Next()) {
        // Example: code 123 with description "ARROZ" gives "123-ARROZ", placed in the 90-column
        // product cell.
        const QString produto = produtos->FieldByName(QStringLiteral("estprocod"))->AsString() + QLatin1Char('-')
                                + produtos->FieldByName(QStringLiteral("descricao"))->AsString();
        listagem.linha(QStringLiteral("| ") + Alinha(produto, 90, QStringLiteral("e"), false) + QStringLiteral("|")
                       + vazio + QStringLiteral("|") + vazio + QStringLiteral("|"));
        listagem.linha(tracos);
    }

    // A second rule closes the product section, so the last product is followed by two rules.
    listagem.linha(tracos);
    listagem.linha(QStringLiteral("|") + Alinha(QStringLiteral("Grupos de Tributacao"), 133, QStringLiteral("c"), false)
                   + QStringLiteral("|"));
    // All tax groups, ordered by description rather than by code.
    auto grupos = AbreConsulta(QStringLiteral("select gtcod,gtdes from gt order by gtdes"));
    // One line per group: the code in 10 columns and the description in 123, between the bars.
    for (; !grupos->Eof(); grupos->Next())
        listagem.linha(QStringLiteral("|")
                       + Alinha(grupos->FieldByName(QStringLiteral("gtcod"))->AsString(), 10, QStringLiteral("e"), true)
                       + Alinha(grupos->FieldByName(QStringLiteral("gtdes"))->AsString(), 123, QStringLiteral("e"), true)
                       + QStringLiteral("|"));
    // The closing border goes through linha, so it can itself cause a page break and a new header.
    listagem.linha(Replica(QLatin1Char('-'), 135));
    // A final form feed ejects the last page, and the QFile closes when f goes out of scope.
    listagem.escreve("\f");
}

} // namespace kv
