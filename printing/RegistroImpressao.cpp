#include "printing/RegistroImpressao.h"

#include "core/GanchosImpressao.h"
#include "core/RotinasDesktop.h"
#include "printing/EventosCar.h"
#include "printing/EventosMapeamento.h"
#include "printing/EventosRascunho.h"
#include "printing/ImpressaoNotaFiscal.h"
#include "printing/TFormGerImpr.h"
#include "printing/TFormImpressoras.h"

#include <QHash>

namespace kv {

namespace {

struct Registros {
    QHash<QString, RotinaTextoGerImpr> textos;
    QHash<int, LayoutNotaFiscal> layouts;
    QHash<QString, EntradaRascunho> rascunhosPorChave;
    QHash<int, EntradaRascunho> rascunhosPorNumero;
};

Registros &registros()
{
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
    return registros().textos.value(sigla);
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
    registros().rascunhosPorChave.insert(chave, entrada);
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
    registros() = Registros{};
}

void RegistraImpressao()
{
    MostraGerenciadorImpressao = &MostraTFormGerImpr;
    MostraEscolhaImpressora = &MostraTFormImpressoras;
    ImprimeNotaFiscalHook = &DespachaNotaFiscal;
    ImprimeRascunhoHook = &ImprimeRascunhoConfigurado;

    RegistraRotinaTexto(QStringLiteral("ROMANEIO"),
                        [](const QString &, const QString &condicao) { ImprimeRomaneio(condicao); });
    RegistraRotinaTexto(QStringLiteral("RASCUNHO_NF"), &ImprimeRascunhoLayout);
    RegistraRotinaTexto(QStringLiteral("MAPA_SEP_CAR"),
                        [](const QString &, const QString &condicao) { MapaSeparacaoLay01(condicao, QString()); });
    RegistraRascunho(QStringLiteral("lay0001"), 1, &RascunhoLay0001);
}

} // namespace kv
