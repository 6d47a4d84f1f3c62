#pragma once
// Table-driven converters: each lists its codes and its values as two
// parallel lists and hands them to StrToEnumerado / EnumeradoToStr. They read
// leniently (letter case ignored, nothing raised, a flag tells whether the
// code was known). Also the state-code table, the schema-name reader and the
// registry of event-code readers per document kind.

#include "dfe/core/ConversaoFiscal.h"

#include <QString>

#include <cstddef>
#include <initializer_list>
#include <span>

// Situation of a document summary (cSitNFe).
enum TSituacaoDFe { sit1, sit2, sit3, sit4 };

enum TSchemaDFe {
    schresNFe, schresEvento, schprocNFe, schprocEventoNFe, schresCTe, schprocCTe, schprocCTeOS,
    schprocEventoCTe, schresMDFe, schprocMDFe, schprocEventoMDFe, schresBPe, schprocBPe,
    schprocEventoBPe, schprocGTVe, schprocCTeSimp
};

// Code to value: every pair is visited and the last code equal to the text
// (letter case ignored) wins; no match sets ok to false and gives the first
// listed value. The two lists have the same length.
template <typename E>
E StrToEnumerado(bool &ok, const QString &s, std::span<const char *const> codigos,
                 std::span<const E> valores)
{
    ok = false;
    E resultado{};
    const std::size_t n = codigos.size() < valores.size() ? codigos.size() : valores.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (s.compare(QLatin1StringView(codigos[i]), Qt::CaseInsensitive) == 0) {
            resultado = valores[i];
            ok = true;
        }
    }
    if (!ok && !valores.empty())
        resultado = valores[0];
    return resultado;
}

template <typename E>
E StrToEnumerado(bool &ok, const QString &s, std::initializer_list<const char *> codigos,
                 std::initializer_list<E> valores)
{
    return StrToEnumerado<E>(ok, s, std::span<const char *const>(codigos.begin(), codigos.size()),
                             std::span<const E>(valores.begin(), valores.size()));
}

// The same over two constant arrays, whose shared length makes a list that
// lost an entry fail to compile.
template <typename E, std::size_t N>
E StrToEnumerado(bool &ok, const QString &s, const char *const (&codigos)[N], const E (&valores)[N])
{
    return StrToEnumerado<E>(ok, s, std::span<const char *const>(codigos), std::span<const E>(valores));
}

// Value to code: the code of the last pair holding the value; empty when none.
template <typename E>
QString EnumeradoToStr(E valor, std::span<const char *const> codigos, std::span<const E> valores)
{
    QString resultado;
    const std::size_t n = codigos.size() < valores.size() ? codigos.size() : valores.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (valores[i] == valor)
            resultado = QString::fromLatin1(codigos[i]);
    }
    return resultado;
}

template <typename E>
QString EnumeradoToStr(E valor, std::initializer_list<const char *> codigos,
                       std::initializer_list<E> valores)
{
    return EnumeradoToStr<E>(valor, std::span<const char *const>(codigos.begin(), codigos.size()),
                             std::span<const E>(valores.begin(), valores.size()));
}

template <typename E, std::size_t N>
QString EnumeradoToStr(E valor, const char *const (&codigos)[N], const E (&valores)[N])
{
    return EnumeradoToStr<E>(valor, std::span<const char *const>(codigos), std::span<const E>(valores));
}

// Abbreviation of an IBGE state code ("SP" for 35); empty for an unknown code.
QString CodigoUFParaSigla(int codigoUF);

// A schema name such as "resNFe_v1.01" or "schprocNFe"; raises for a name that
// is not a TSchemaDFe value.
TSchemaDFe StrToSchemaDFe(const QString &s);

// Event-code readers per document kind ("NFE", "CTE"): the first registration
// of a kind stays. The program registers its readers at start-up.
using TStrToTpEventoDFeFunc = TdfTpEvento (*)(bool &ok, const QString &s);
struct TStrToTpEventoDFe
{
    TStrToTpEventoDFeFunc StrToTpEventoMethod = nullptr;
    QString NomeDFe;
};
void RegisterStrToTpEventoDFe(TStrToTpEventoDFeFunc converter, const QString &dfe);
// With no reader registered for the kind, ok is false and the result is
// teNaoMapeado.
TdfTpEvento StrToTpEventoDFe(bool &ok, const QString &s, const QString &dfe);

// Legacy converters over the enumerations of ConversaoFiscal.h.
TRURoTipoImpressao dfStrToTpImp(bool &ok, const QString &s);
QString dfTpEmisToStr(TRURoTipoEmissao v);
TRURoTipoEmissao dfStrToTpEmis(bool &ok, const QString &s);
QString dfTpAmbToStr(TRURoTipoAmbiente v);
TRURoTipoAmbiente dfStrToTpAmb(bool &ok, const QString &s);
TRURoProcessoEmissao dfStrToProcEmi(bool &ok, const QString &s);
QString dfOrigToStr(TOrigemMercadoria v);
TOrigemMercadoria dfStrToOrig(bool &ok, const QString &s);
QString dfCSOSNIcmsToStr(TCSOSNIcms v);
TCSOSNIcms dfStrToCSOSNIcms(bool &ok, const QString &s);
QString dfCSTICMSToStr(TCSTIcms v);
TCSTIcms dfStrToCSTICMS(bool &ok, const QString &s);
QString dfCSTPISToStr(TCSTPis v);
TCSTPis dfStrToCSTPIS(bool &ok, const QString &s);
TCSTCofins dfStrToCSTCOFINS(bool &ok, const QString &s);
TRegTribISSQN dfStrToRegTribISSQN(bool &ok, const QString &s);
TindIEDest dfStrToIndIEDest(bool &ok, const QString &s);
TindIncentivo dfStrToIndIncentivo(bool &ok, const QString &s);
TSituacaoDFe dfStrToSituacaoDFe(bool &ok, const QString &s);
QString dfTpModalToStr(TModal v);
TModal dfStrToTpModal(bool &ok, const QString &s);
TtpIntegra dfStrToTpIntegra(bool &ok, const QString &s);
TIndicadorEx dfStrToIndicadorEx(bool &ok, const QString &s);
QString dfTpNFToStr(TTipoNF v);
TTipoNF dfStrToTpNF(bool &ok, const QString &s);

// Event code and literal event name ("CCe" for teCCe; empty for the types
// that have no stored-event folder name).
QString dfTpEventoToStr(TdfTpEvento v);
QString dfTpEventoToDescStr(TdfTpEvento v);
