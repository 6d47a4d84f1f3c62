#pragma once
// The counter NF-e data module: the NF-e component and DANFE component
// through which the counter cash desk issues the invoices of a sale,
// configured once, when the module is created, from the company's conf row,
// the program's INI file and the company's partner row. What it tells the
// user goes to the observer the receipt screen gives it; only the
// configuration warnings, found before any observer exists, go to the
// message box.

#include "dfe/nfe/TRURoNFe.h"
#include "dfe/nfe/danfe/TRURoNFeDANFeRL.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class IObserverNFE;
class TDataSet;
class TProtDFeCollectionItem;

namespace kv::nfe::montagem {
struct Acumuladores;
}

class TDMNFe : public QObject
{
public:
    // Configures the components for the session's company. A value of the
    // INI file that is no whole number raises the conversion error, and the
    // module is not created.
    explicit TDMNFe(QObject *AOwner = nullptr);
    ~TDMNFe() override;

    TRURoNFe RURoNFe1;
    TRURoNFeDANFeRL RURoNFeDANFeRL1;
    TQuery QConf;
    TUpdateSQL UsConf;
    TDataSource dsConf;

    // Keeps the screen's observer, between two pauses of 200 ms on the
    // component's clock. Called right after creation, before anything else.
    void DefineObservador(IObserverNFE *Observador);
    IObserverNFE *Observador() const { return m_observador; }

    // [WebService] Ambiente as read: 0 production, 1 homologation; any other
    // value makes the notes' recipient the homologation one all the same.
    int Ambiente() const { return m_ambiente; }
    // [DANFE] Orientacao and FormaEmissao as read, known or not.
    int Orientacao() const { return m_orientacao; }
    int FormaEmissao() const { return m_formaEmissao; }
    // [DANFE] num_copias as read, and the DANFE copies it gives: 1 when it is
    // not a number.
    QString NumCopias() const { return m_numCopias; }
    int CopiasDANFE() const;
    // conf_email_text as read at creation.
    QString TextoEmail() const { return m_textoEmail; }

    // Hands a log line of the NF-e component to the observer.
    void RURoNFe1GerarLog(const QString &ALogLine, bool &Tratado);

    // The check of the invoices marked ("X" in column check) in the caller's
    // invoice query before anything is built; the problem goes to the
    // observer with its code. Emissao is the emission argument: 0 normal,
    // 1 contingency, 2 SCAN, 3 DPEC, 4 FSDA.
    bool ValidaSelecao(TDataSet *Query, int Emissao, const QString &Justificativa);
    // One note of RURoNFe1 per marked invoice, built from the invoice tables.
    // The caller's query is only read (and its filter restored).
    void MontaNotas(TDataSet *Query, int Emissao, bool MostraSQL, const QDateTime &DataContingencia,
                    const QString &Justificativa);
    // The statement of the notes, one row per item, for the invoices given
    // by their codes (nfcod). Parameter 0 is the company; 1 .. n the codes
    // in their order.
    QString MontaSQL(const QList<int> &Notas);
    // Builds the marked invoices' notes, generates, signs and validates them,
    // copies them to the automatic XML folders and stores their keys. False
    // for a selection, folder or confirmation problem; the building's,
    // signing's and validation's exceptions reach the caller.
    bool GerarNFe(TDataSet *Query, int Emissao, const QString &Justificativa, const QDateTime &DataContingencia,
                  bool MostraSQL);
    // Stores the key of every note of the last build in its invoice's nfe
    // row (the column pair chosen by the emission argument), shows it in the
    // caller's query and copies the note's XML to the automatic folders.
    void GravaChaves(TDataSet *Query, int Emissao);
    // The year folder and its month folder, created when missing; false,
    // after telling the user, when they cannot be.
    bool CriaPastasMes(const QString &Pasta, const QString &Mes);

    // Builds the marked invoices' notes again and sends them (emission
    // argument 0, or 3 for DPEC); each answer is stored in the note's nfe row, and the
    // authorised notes printed and exported to PDF. False, without a
    // message of its own, when anything fails or nothing was sent; true
    // without sending for the contingency arguments.
    bool EnviarNFe(TDataSet *Query, int Emissao, const QString &Justificativa, const QDateTime &DataContingencia,
                   bool MostraSQL);
    // What failed in the last EnviarNFe, one line each with the note's
    // number and the error's text, as the observer's warnings and log had
    // them: a DANFE not printed or its PDF not saved (the note's answer was
    // stored all the same), or why sending stopped. Empty when all went well.
    QStringList FalhasEnvio() const { return m_falhas; }
    // Asks the authority for the situation of every row of the query and
    // stores a protocol, denial or cancellation not stored yet. Always true;
    // the query service's exceptions reach the caller.
    bool ConsultaNotasNaoConfirmadas(TDataSet *Query);

    // The invoice (nfcod) each note of the last build came from, by the
    // note's position in the collection.
    int NfcodDaNota(int Indice) const;

private:
    void IniciaNota(TDataSet *Q, int Emissao, const QDateTime &DataContingencia, const QString &Justificativa);
    void AcumulaItem(TDataSet *Q);
    void PreencheItem(TDataSet *Q);
    void FechaNota();
    void AdicionaObservacao(const QString &Valor, const QString &Campo, const QString &Texto);

    void InformaStatus(const QString &Texto);
    void EnviaLote();
    bool ObtemRetorno(TDataSet *Query);
    void GravaProtocolo(TDataSet *Query, const TProtDFeCollectionItem &p, const QString &Recibo);
    void GravaDenegacao(TDataSet *Query, const TProtDFeCollectionItem &p);
    // Tells the observer and its log what failed, and keeps it.
    void RegistraFalha(const QString &Texto);
    // One output of an authorised note (its print, its PDF), under a guard
    // of its own: a failure is reported with the error's text.
    void SaidaDaNota(int Indice, const QString &Saida, const std::function<void()> &Executa);
    void ImprimeNota(int Indice);
    void SalvaPDFNota(int Indice);
    void EnviaLoteDPEC();
    void ObtemRetornoDPEC();
    void GravaProtocoloConsulta(TDataSet *Query);
    void GravaCancelamentoConsulta(TDataSet *Query, const QString &Chave);
    void GravaDenegacaoConsulta(TDataSet *Query, const QString &Chave);

    void DataModuleCreate();
    void ConfiguraComponente();

    IObserverNFE *m_observador = nullptr;
    int m_ambiente = 0;
    int m_orientacao = 0;
    int m_formaEmissao = 0;
    QString m_numCopias;
    QString m_textoEmail;
    std::unique_ptr<kv::nfe::montagem::Acumuladores> m_nota;
    std::vector<int> m_nfcodNotas;
    QStringList m_falhas;
};
