#pragma once
// What the program does with the tax authority for its own outgoing CT-e:
// configures the component from the company's confcte row, numbers each CT-e
// with its receivable, fills the CT-e model from the database, generates,
// validates and signs it, stores its access key, transmits the batch, takes
// the authorisation protocol back and loads the stored XML for printing.
// It never shows a dialog: every step reports one line with its kind
// through aoInformar (0 information, 1 error, 3 success).

#include "dfe/cte/app/TDMCTe.h"
#include "dfe/cte/app/TDMConfCTe.h"
#include "dfe/cte/app/TDMRURoCTe.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

class TQuery;

namespace cte {
class TCTe;
}

class TServicoCTe
{
public:
    TServicoCTe();
    ~TServicoCTe();

    TServicoCTe(const TServicoCTe &) = delete;
    TServicoCTe &operator=(const TServicoCTe &) = delete;

    // Set by the screen before any other call.
    std::function<void(const QString &Texto, int Tipo)> aoInformar;

    // The single reporting path: without a handler an error raises with its
    // text and the other kinds are dropped.
    void Informar(const QString &Texto, int Tipo);

    void Configurar();
    void AdicionarCTe(int Codigo);
    void LimparCTes() { m_ctes.clear(); }
    const QList<int> &CTes() const { return m_ctes; }

    bool GerarXML();
    void Enviar();
    // Stores an authorisation only when the answer's status is 100 and its
    // protocol names the CT-e's own key with status 100; another key or a
    // denied use is one error line and nothing stored.
    void Consultar();
    void Imprimir();
    // Cancels the CT-e (TServicoCTeCancelamento) and reports its success;
    // a refusal or failure is one error line.
    void Cancelar(int Codigo, const QString &Justificativa);

    // Adds one CT-e to the component's collection and fills it from the
    // database; raises with the reason.
    void PreencherCTe(int Codigo);

    TDMRURoCTe &DMRURoCTe() { return m_dmRURoCTe; }
    TDMCTe &DMCTe() { return m_dmCTe; }
    TDMConfCTe &DMConfCTe() { return m_dmConfCTe; }

    // Where the component reads the official schemas: the program's folder
    // followed by "Schemas" unless set otherwise.
    QString PastaSchemas;

private:
    void PreencherIde(cte::TCTe &CTe);
    void PreencherEmitente(cte::TCTe &CTe);
    void PreencherRemetente(cte::TCTe &CTe);
    void PreencherExpedidor(cte::TCTe &CTe);
    void PreencherDestinatario(cte::TCTe &CTe);
    void PreencherRecebedor(cte::TCTe &CTe);
    void PreencherValores(cte::TCTe &CTe);
    void PreencherICMS(cte::TCTe &CTe);
    void PreencherCarga(cte::TCTe &CTe);
    void PreencherSeguro(cte::TCTe &CTe);
    void PreencherRodoviario(cte::TCTe &CTe);
    void PreencherNotas(cte::TCTe &CTe);

    // Runs one operation, turning its exception into one error line.
    void Protegido(const std::function<void()> &Operacao);

    QList<int> m_ctes;
    // The CT-e (its code in the table) of each document of the component's
    // collection, by position, as GerarXML filled them.
    QList<int> m_codigosDocumentos;
    TDMRURoCTe m_dmRURoCTe;
    TDMConfCTe m_dmConfCTe;
    TDMCTe m_dmCTe;
    std::unique_ptr<TQuery> m_dados;
};

// Numbers one CT-e: under a lock of its row, f_seqnf gives number and
// series, the CT-e becomes "FT" and, when it has instalments, its
// receivable title is written, all in one transaction.
class TServicoCTeFaturar
{
public:
    // The clock gives the workstation's moment of the receivable; the
    // system clock when none is given.
    explicit TServicoCTeFaturar(int Codigo, std::function<QDateTime()> Relogio = {});
    ~TServicoCTeFaturar();

    // Only an entered CT-e with number 0 is numbered, decided on its locked
    // row: nothing to do for one already numbered, a cancelled one is
    // refused ("Esse CTe já foi cancelado") and draws nothing; any failure
    // undoes number, status and title together and reaches the caller.
    void Faturar();

    TDMCTe &DMCTe() { return m_dmCTe; }

private:
    int m_codigo;
    std::function<QDateTime()> m_relogio;
    TDMCTe m_dmCTe;
};
