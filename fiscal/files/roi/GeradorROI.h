#pragma once
// The ROI file of a company under the TARE regime (fixed-width lines of 126
// characters): the checks before a run, the number, series and cancellation
// conditions, and the run with its record writers. Nothing here needs a
// window.

#include "fiscal/files/CamposFixos.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace kv::fiscal {

struct OpcoesROI {
    int empresa = 0;
    QDate dtInicio, dtFim;
    int finalidade = -1;      // 0 gives 1, 1 gives 4, any other 5; 2 also keeps cancelled invoices only
    QString modeloNF = QStringLiteral("01");
    QString modeloNFDev = QStringLiteral("01");
    bool tipo75 = false;
    bool itemTARE = false;     // the TARE item of the product register in record 54
    bool diferentes = false;   // "Diferentes de": the number list excludes
    QString numeros;           // "?-4; 6; 12-20; 25-?"
    QString serie;
    QString pasta;
};

struct ResultadoROI {
    bool ok = false;
    QString arquivo;
    QString mensagem;
};

class GeradorROI
{
public:
    explicit GeradorROI(const OpcoesROI &o);
    ~GeradorROI();

    // Checks, then writes the file; `agora` is the server's clock, which
    // names the file and dates record 75. The cleaned number list is left
    // in NumerosLimpos() for the form to show.
    ResultadoROI Executa(const QDateTime &agora);
    QString NumerosLimpos() const { return m_o.numeros; }

    int Contador(const QString &tipo) const;

private:
    QString Condicoes() const;
    void Registro10();
    void Registro11();
    void Registros50();
    void Registros52();
    void Registros53();
    void Registros54();
    void Registros75();
    void Registro90();
    // A whole line of the layout, or the run stops naming what is off it.
    void Grava(const RegistroFixo &registro);

    OpcoesROI m_o;
    QDateTime m_inicio, m_fim, m_agora;
    QString m_condicaoNumeros;
    int m_c50 = 0, m_c52 = 0, m_c53 = 0, m_c54 = 0, m_c75 = 0;
    std::unique_ptr<ArquivoFixo> m_arquivo;
};

} // namespace kv::fiscal
