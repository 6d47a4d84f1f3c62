/*
 * Holds the printing module's lookup tables (text routines and report routines by code, invoice
 * layouts by number, drafts by key and by number) in one function-local static, and wires the
 * module in. RegistraImpressao points the core's hooks at this module's functions and then fills
 * the tables. Registering a key again replaces its entry, and a lookup of an unknown key returns a
 * default-constructed value. LimpaRegistrosImpressao empties the tables but leaves the hooks set.
 */
#include "printing/RegistroImpressao.h"

#include "core/GanchosBoletosPedido.h"
#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasGravacao.h"
#include "counter/cash_desk/DemonstrativoCaixaBalcao.h"
#include "printing/BoletosTexto.h"
#include "printing/EventosCar.h"
#include "printing/EventosDuplicata.h"
#include "printing/EventosImpressaoPedido.h"
#include "printing/EventosMapeamento.h"
#include "printing/EventosRascunho.h"
#include "printing/ImpressaoNotaFiscal.h"
#include "printing/MapaSeparacaoTexto.h"
#include "printing/MapeiaCarregamento.h"
#include "printing/MapasPorPedido.h"
#include "printing/NotaFiscalBalcao.h"
#include "printing/QuadroNotaFiscal.h"
#include "printing/TFormGerImpr.h"
#include "printing/TFormEscolheImpr.h"
#include "printing/TFormImpr.h"
#include "printing/TFormImpressoras.h"
#include "printing/TDMImpressao.h"

#include <QHash>

namespace kv {

namespace {

struct Registros {
    QHash<QString, RotinaTextoGerImpr> textos;
    QHash<QString, RotinaRelatorioGerImpr> relatorios;
    QHash<int, LayoutNotaFiscal> layouts;
    QHash<QString, EntradaRascunho> rascunhosPorChave;
    QHash<int, EntradaRascunho> rascunhosPorNumero;
};

Registros &registros()
{
    // Built on its first call, so registrations made from anywhere find the tables constructed.
    static Registros r;
    return r;
}

} // namespace

void RegistraRotinaTexto(const QString &sigla, RotinaTextoGerImpr rotina)
{
    registros().textos.insert(sigla, std::move(rotina));
}

RotinaTextoGerImpr RotinaTexto(const QString &sigla)
{
    // QHash::value gives a default-constructed routine for a code never registered.
    return registros().textos.value(sigla);
}

void RegistraRotinaRelatorio(const QString &sigla, RotinaRelatorioGerImpr rotina)
{
    registros().relatorios.insert(sigla, std::move(rotina));
}

RotinaRelatorioGerImpr RotinaRelatorio(const QString &sigla)
{
    return registros().relatorios.value(sigla);
}

void RegistraLayoutNotaFiscal(int codigo, LayoutNotaFiscal rotina)
{
    registros().layouts.insert(codigo, std::move(rotina));
}

LayoutNotaFiscal LayoutNota(int codigo)
{
    return registros().layouts.value(codigo);
}

void RegistraRascunho(const QString &chave, int numero, EntradaRascunho entrada)
{
    // The entry is copied into the key table before it may be moved into the number table.
    registros().rascunhosPorChave.insert(chave, entrada);
    // Number 0 makes a draft reachable by key only.
    if (numero != 0)
        registros().rascunhosPorNumero.insert(numero, std::move(entrada));
}

EntradaRascunho RascunhoPorChave(const QString &chave)
{
    return registros().rascunhosPorChave.value(chave);
}

EntradaRascunho RascunhoPorNumero(int numero)
{
    return registros().rascunhosPorNumero.value(numero);
}

void LimpaRegistrosImpressao()
{
    // Only the tables are reset; each hook assigned by RegistraImpressao still points where it
    // did.
    registros() = Registros{};
}

void RegistraImpressao()
{
    MostraGerenciadorImpressao = &MostraTFormGerImpr;
    MostraEscolhaImpressora = &MostraTFormImpressoras;
    ImprimeNotaFiscalHook = &DespachaNotaFiscal;
    ImprimeNotaFiscalBalcaoHook = &kv::ImprimeNotaFiscalBalcao;
    ImprimeRascunhoHook = &ImprimeRascunhoConfigurado;
    MostraListagem = &MostraTFormImpr;
    EscolheTipoImpressoraHook = &MostraTFormEscolheImpr;
    RegistraTDMImpressao();
    ImprimeDuplicatasMarcadasHook = &DuplicatasMarcadas;
    ImprimeNotasPromissoriasMarcadasHook = &NotasPromissoriasMarcadas;
    ImprimeMapaSeparacaoHook = &kv::ImprimeMapaSeparacao;
    MapeiaCarregamentoHook = &kv::MapeiaCarregamento;
    ImprimeBoletosCarregamentoHook = &kv::ImprimeBoletosCarregamento;
    ImprimeBoletosPedidoHook = &kv::ImprimeBoletosPedido;
    ImprimeBoletosBancoMarcadosHook = &kv::ImprimeBoletosBancoMarcados;
    ImprimeRomaneioLayout1Hook = &kv::ImprimeRomaneioLayout1;
    // Adapts the hook's three arguments to the ImprimeRomaneio overload that takes the filter,
    // port and summary flag.
    ImprimeRomaneioLayout2Hook = [](const QString &filtro, const QString &porta, bool resumo) {
        ImprimeRomaneio(filtro, porta, resumo);
    };

    RegistraRotinaTexto(QStringLiteral("ROMANEIO"),
                        [](const QString &, const QString &condicao) { ImprimeRomaneio(condicao); });
    RegistraRotinaTexto(QStringLiteral("RASCUNHO_NF"), &ImprimeRascunhoLayout);
    RegistraRotinaTexto(QStringLiteral("PEDIDO_VENDA"), &ImprimePedidoVenda);
    RegistraRotinaTexto(QStringLiteral("MAPA_SEP_PED"), [](const QString &arquivo, const QString &condicao) {
        MapaSeparacaoPorLayout(arquivo, QString(), condicao);
    });
    RegistraRotinaTexto(QStringLiteral("MAPA_SEP_CAR"),
                        [](const QString &, const QString &condicao) { MapaSeparacaoLay01(condicao, QString()); });
    RegistraRotinaRelatorio(QStringLiteral("CAIXA_BALCAO"), [](const QString &arquivo, const QString &parametros) {
        ImprimeDemonstrativoCaixaBalcao(parametros, arquivo);
    });
    // Adds the invoice layouts of the text-layout table to the layouts map through
    // RegistraLayoutNotaFiscal.
    RegistraLayoutsNotaFiscal();
    RegistraRascunho(QStringLiteral("lay0001"), 1, &RascunhoLay0001);
    // Number 0: lay0002 is found by its key only.
    RegistraRascunho(QStringLiteral("lay0002"), 0, &RascunhoLay0002);
    RegistraRascunho(QStringLiteral("lay0003"), 5, &RascunhoLay0003);
    RegistraRascunho(QStringLiteral("LAY_RASCUNHO_QUIBERA"), 2, &RascunhoQuibera);
    RegistraRascunho(QStringLiteral("LAY_RASCUNHO_BORMIA"), 3, &RascunhoBormia);
    RegistraRascunho(QStringLiteral("LAY_RASCUNHO_FALQUIR"), 4, &RascunhoFalquir);
    RegistraRascunho(QStringLiteral("LAY_RASCUNHO_GUNDERA"), 6, &RascunhoGundera);
    RegistraRascunho(QStringLiteral("LAY_RASCUNHO_SOLTEMA"), 7,
                     [](const QString &sql, const QString &destino, bool anuncia, bool) {
                         RascunhoSoltema(sql, destino, anuncia);
                     });
}

} // namespace kv
