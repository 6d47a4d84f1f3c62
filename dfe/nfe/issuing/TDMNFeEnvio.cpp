// Sending of the counter notes and the later situation queries: each
// authority answer is stored in the invoice's nfe row, the authorised notes
// printed and exported to PDF.

#include "dfe/nfe/issuing/TDMNFe.h"

#include "dfe/nfe/issuing/IObserverNFE.h"
#include "dfe/nfe/issuing/RotinasNFe.h"

#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "dfe/core/TConsReciDFe.h"
#include "dfe/nfe/TNFe.h"
#include "dfe/nfe/TNFeConsulta.h"
#include "dfe/nfe/TNFeWebService.h"
#include "dfe/nfe/TNotasFiscais.h"
#include "dfe/nfe/TProcNFe.h"
#include "dfe/nfe/TWebServices.h"
#include "dfe/nfe/messages/TConsSitNFe.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"

#include <QVariantList>

#include <QFileInfo>

#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace {

using ValoresExibidos = QList<QPair<QString, QString>>;

// Shows a stored answer in the caller's current row; its cached rows are
// never applied, the statements that follow are what store.
void MostraNaLinhaAtual(TDataSet *Query, const ValoresExibidos &Valores)
{
    // Each pair goes into the field of that name when the query has one; a column the query lacks
    // is skipped.
    Query->Edit();
    for (const auto &[campo, valor] : Valores)
        if (TField *f = Query->FindField(campo))
            f->SetAsString(valor);
    Query->Post();
}

// The same in the row of that key, when the caller lists it.
void MostraNaLinha(TDataSet *Query, const QString &Chave, const ValoresExibidos &Valores)
{
    // The cursor moves to the row whose nfechave equals the key with its "NFe" prefix; when there
    // is no such row or no query, nothing is shown, but the callers still store.
    if (Query && Query->Locate(QStringLiteral("nfechave"), Chave))
        MostraNaLinhaAtual(Query, Valores);
}

} // namespace

void TDMNFe::InformaStatus(const QString &Texto)
{
    if (m_observador)
        m_observador->Status(Texto);
}

void TDMNFe::RegistraFalha(const QString &Texto)
{
    // The text is kept even without an observer, so FalhasEnvio reports it either way.
    m_falhas << Texto;
    if (m_observador) {
        m_observador->Aviso(Texto);
        m_observador->Log(Texto);
    }
}

void TDMNFe::SaidaDaNota(int Indice, const QString &Saida, const std::function<void()> &Executa)
{
    // Only std::exception is caught; the failure line reads like "Nota 123: o DANFE não foi
    // impresso: <error>", with the nNF taken from the collection by Indice.
    try {
        Executa();
    } catch (const std::exception &e) {
        // The note stays authorised and stored: only this output is lost,
        // and the next one still runs.
        RegistraFalha(QStringLiteral("Nota %1: %2: %3")
                          .arg(RURoNFe1.NotasFiscais()[Indice].NFe().ide.nNF)
                          .arg(Saida, QString::fromUtf8(e.what())));
    }
}

bool TDMNFe::EnviarNFe(TDataSet *Query, int Emissao, const QString &Justificativa, const QDateTime &DataContingencia,
                       bool MostraSQL)
{
    // Cleared first so that FalhasEnvio lists only the failures of this call.
    m_falhas.clear();
    try {
        // The notes are built again from the marked invoices on every send, and the query goes
        // back to its first row before the answers locate rows in it.
        MontaNotas(Query, Emissao, MostraSQL, DataContingencia, Justificativa);
        Query->First();
        TNotasFiscais &notas = RURoNFe1.NotasFiscais();
        InformaStatus(QStringLiteral("Gerando..."));
        // Generation, signing and validation run in this order, each on the whole collection; an
        // exception in any of them ends the send as "Envio interrompido".
        notas.GerarNFe();
        InformaStatus(QStringLiteral("Assinando..."));
        notas.Assinar();
        InformaStatus(QStringLiteral("Validando..."));
        notas.Validar();
        InformaStatus(QStringLiteral("Enviando..."));

        bool resultado = true;
        // With argument 0 and two notes, the batch is sent and its answer read; with 3, the notes
        // are sent for DPEC and each is queried; with 1, 2 or 4 nothing is sent and the result is
        // true. With no notes, the send still runs but no answer is read and the result is false.
        if (Emissao == 0) {
            EnviaLote();
            resultado = notas.Count() > 0 && ObtemRetorno(Query);
        } else if (Emissao == 3) {
            EnviaLoteDPEC();
            resultado = notas.Count() > 0;
            if (resultado)
                ObtemRetornoDPEC();
        }
        if (resultado) {
            InformaStatus(QStringLiteral("Finalizado"));
            m_observador->NotaAtual(QString());
        }
        return resultado;
    } catch (const std::exception &e) {
        // What the services logged is in the log already; the reason why
        // sending stopped goes there too.
        RegistraFalha(QStringLiteral("Envio interrompido: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void TDMNFe::EnviaLote()
{
    TWebServices &ws = RURoNFe1.WebServices();
    // A failing status service is only reported, and the batch is sent anyway.
    if (!ws.StatusServico().Executar())
        InformaStatus(QStringLiteral("STATUS: ") + ws.StatusServico().MensagemRetorno);
    TNFeRecepcao &enviar = ws.Enviar();
    enviar.Lote = QStringLiteral("0");
    if (!enviar.Executar())
        InformaStatus(QStringLiteral("ENVIAR:") + enviar.MensagemRetorno);
    TNFeRetRecepcao &retorno = ws.Retorno();
    // The send's receipt is handed to the answer query even when the send failed, and the send's
    // raw answer is shown as a warning either way.
    retorno.Recibo = enviar.GetRecibo();
    m_observador->Aviso(enviar.RespostaDados);
    // A failed answer query is shown both as a status and as a warning; ObtemRetorno still runs on
    // whatever the answer holds.
    if (!retorno.Executar()) {
        InformaStatus(QStringLiteral("RETORNO:") + retorno.MensagemRetorno);
        m_observador->Aviso(retorno.MensagemRetorno);
    }
}

bool TDMNFe::ObtemRetorno(TDataSet *Query)
{
    InformaStatus(QStringLiteral("Obtendo retorno ..."));
    TNotasFiscais &notas = RURoNFe1.NotasFiscais();
    TNFeRetRecepcao &retorno = RURoNFe1.WebServices().Retorno();
    const TProtDFeCollection &protocolos = retorno.NFeRetorno().ProtDFe;
    // Every answer of the batch is stored before anything is printed: a
    // printer or a PDF folder that fails must not cost the other notes their
    // authorisation.
    std::vector<std::pair<int, QString>> autorizadas;
    // Turns false when any note lacks a protocol; it only decides the result and the closing
    // warning.
    bool completo = true;
    for (int i = 0; i < notas.Count(); ++i) {
        const TNFe &n = notas[i].NFe();
        // The authority may list the batch's protocols in any order: each
        // note takes the one of its own key. A note the answer leaves out
        // gets no result and makes sending end with false, but the notes
        // after it still store theirs.
        const QString chave = RetiraPrefixoChave(n.infNFe.Id);
        const TProtDFeCollectionItem *p = nullptr;
        for (int j = 0; j < protocolos.Count() && !p; ++j)
            if (protocolos.GetItem(j)->chDFe == chave)
                p = protocolos.GetItem(j);
        if (!p) {
            completo = false;
            continue;
        }

        const QString numero = QString::number(n.ide.nNF);
        m_observador->NotaAtual(numero);
        InformaStatus(QStringLiteral("Verificando confirmação da nota... "));
        // The note's own procNFe decides confirmation: with no protocol number there, the note is
        // reported "não confirmada" and nothing is stored, even when the answer has a protocol for
        // its key.
        if (n.procNFe.nProt.isEmpty()) {
            m_observador->ResultadoNota(numero, p->chDFe, QStringLiteral("não confirmada"), p->xMotivo, p->cStat);
        } else if (StatusDenegacao(p->cStat)) {
            m_observador->ResultadoNota(numero, p->chDFe, QStringLiteral("denegada"), p->xMotivo, p->cStat);
            GravaDenegacao(Query, *p);
        } else {
            m_observador->ResultadoNota(numero, p->chDFe, QStringLiteral("confirmada"), p->xMotivo, p->cStat);
            // This batch's receipt is stored with the protocol, and the note's index and key are
            // kept for the outputs below.
            GravaProtocolo(Query, *p, retorno.GetRecibo());
            autorizadas.emplace_back(i, p->chDFe);
        }
    }

    // If notes 101 and 102 are both authorised and the printer is offline, both protocols are
    // already stored, each print fails into FalhasEnvio, and each PDF is still tried.
    for (const auto &[i, chave] : autorizadas) {
        SaidaDaNota(i, QStringLiteral("o DANFE não foi impresso"), [this, i = i] { ImprimeNota(i); });
        SaidaDaNota(i, QStringLiteral("o PDF do DANFE não foi salvo"), [this, i = i] { SalvaPDFNota(i); });
        InformaStatus(QStringLiteral("Definindo nota como impressa..."));
        Query->Locate(QStringLiteral("nfechave"), QStringLiteral("NFe") + chave);
    }
    // A note left out of the answer makes the result false before the batch's closing message is
    // shown.
    if (!completo)
        return false;
    m_observador->Aviso(retorno.NFeRetorno().xMotivo);
    return true;
}

void TDMNFe::GravaProtocolo(TDataSet *Query, const TProtDFeCollectionItem &p, const QString &Recibo)
{
    InformaStatus(QStringLiteral("Gravando protocolo de envio... "));
    // A protocol without a number shows and stores nothing, though the status line has already
    // gone out.
    if (p.nProt.isEmpty())
        return;
    const QString chave = QStringLiteral("NFe") + p.chDFe;
    // The row shows only the receipt date while the table keeps the full time; nfe rows are
    // matched by the key with its "NFe" prefix.
    MostraNaLinha(Query, chave,
                  {{QStringLiteral("nfe_infprot_dhrecbto"), DataExibidaProtocolo(p.dhRecbto)},
                   {QStringLiteral("nfe_infprot_nprot"), p.nProt},
                   {QStringLiteral("nfe_infprot_msg"), p.xMotivo}});
    ExecutaSQL(QStringLiteral("update nfe set nfe_infprot_dhrecbto = :0, nfe_infprot_nprot = :1, nfe_infprot_msg = :2, "
                              "nfe_infprot_recibo = :3, nfe_infprot_id = :4, nfe_infprot_tpAmb = :5, "
                              "nfe_infprot_verAplic = :6, nfe_infprot_digVal = :7, nfe_infprot_cStat = :8 "
                              "where nfechave =:9"),
               QVariantList{DataHoraProtocolo(p.dhRecbto), p.nProt, p.xMotivo, Recibo, p.Id,
                            CodigoAmbiente(p.tpAmb), p.verAplic, p.digVal,
                            QString::number(p.cStat), chave});
}

void TDMNFe::GravaDenegacao(TDataSet *Query, const TProtDFeCollectionItem &p)
{
    InformaStatus(QStringLiteral("Gravando protocolo de denegação... "));
    // The status is checked again here, so an answer that is no denial writes nothing.
    if (!StatusDenegacao(p.cStat))
        return;
    const QString chave = QStringLiteral("NFe") + p.chDFe;
    MostraNaLinha(Query, chave,
                  {{QStringLiteral("nfe_infdeneg_dhrecbto"), DataExibidaProtocolo(p.dhRecbto)},
                   {QStringLiteral("nfe_infdeneg_nprot"), p.nProt},
                   {QStringLiteral("nfe_infdeneg_msg"), p.xMotivo}});
    ExecutaSQL(QStringLiteral("update nfe set nfe_infdeneg_dhrecbto = :0, nfe_infdeneg_nprot = :1, "
                              "nfe_infdeneg_msg = :2 where nfechave =:3"),
               QVariantList{DataHoraProtocolo(p.dhRecbto), p.nProt, p.xMotivo, chave});
}

void TDMNFe::ImprimeNota(int Indice)
{
    NotaFiscal &nota = RURoNFe1.NotasFiscais()[Indice];
    InformaStatus(QStringLiteral("Imprimindo nota: ") + nota.NFe().emit_.xFant);
    // The copy count is taken from num_copias on each turn, so "2" prints the note twice.
    for (int copia = 0; copia < CopiasDANFE(); ++copia)
        nota.Imprimir();
}

void TDMNFe::SalvaPDFNota(int Indice)
{
    NotaFiscal &nota = RURoNFe1.NotasFiscais()[Indice];
    InformaStatus(QStringLiteral("Salvando PDF da nota: ") + nota.NFe().emit_.xFant);
    nota.ImprimirPDF();
}

void TDMNFe::EnviaLoteDPEC()
{
    TNFeRecepcao &enviar = RURoNFe1.WebServices().Enviar();
    // Only the send is made here, with no status service and no receipt query; each note's
    // confirmation is then queried by its key.
    if (!enviar.Executar())
        InformaStatus(QStringLiteral("ENVIAR:") + enviar.MensagemRetorno);
}

void TDMNFe::ObtemRetornoDPEC()
{
    InformaStatus(QStringLiteral("Obtendo retorno DPEC..."));
    TNotasFiscais &notas = RURoNFe1.NotasFiscais();
    TNFeConsulta &consulta = RURoNFe1.WebServices().Consulta();
    for (int i = 0; i < notas.Count(); ++i) {
        const TNFe &n = notas[i].NFe();
        const QString numero = QString::number(n.ide.nNF);
        const QString id = n.infNFe.Id;
        m_observador->NotaAtual(numero);
        InformaStatus(QStringLiteral("consultando nota... "));
        // The query uses the note's full Id, while the refusal check gets the key without its
        // first three characters.
        consulta.SetNFeChave(id);
        consulta.Executar();
        // Only an authorisation of this very note confirms it.
        const std::optional<QString> recusa =
            consulta.Protocolo.isEmpty() ? std::nullopt : RecusaSituacaoNFe(consulta, RetiraPrefixoChave(id));
        if (consulta.Protocolo.isEmpty() || recusa) {
            // On a refusal, the screen gets the refusal text in place of the service's reason, and
            // nothing is stored for that note.
            m_observador->ResultadoDPEC(numero, id, QStringLiteral("não confirmada no DPEC"),
                                        recusa ? *recusa : consulta.xMotivo);
            continue;
        }
        m_observador->ResultadoDPEC(numero, id, QStringLiteral("confirmada no DPEC"), consulta.xMotivo);
        const QString chave = QStringLiteral("NFe") + RetiraPrefixoChave(id);
        InformaStatus(QStringLiteral("Gravando protocolo de envio... "));
        // The DPEC columns are matched by the contingency key column (nfechave_dpec) and the
        // company, not by nfechave.
        ExecutaSQL(QStringLiteral("update nfe set nfe_dpec_veraplic =:0, nfe_dpec_xmotivo =:1, nfe_dpec_nregdpec =:2 "
                                  "where nfechave_dpec =:3 and nfenfempparcod =:4"),
                   QVariantList{consulta.verAplic, consulta.xMotivo, consulta.Protocolo, chave, CodigoEmpresa});
        // The contingency DANFE is not printed nor exported from here; the
        // steps are only reported.
        for (int copia = 0; copia < CopiasDANFE(); ++copia)
            InformaStatus(QStringLiteral("Imprimindo nota DPEC: ") + chave);
        // The PDF folder is read again from conf for every confirmed note; an empty setting or a
        // path that is not a directory only yields the two warnings.
        const QString pastaPdf =
            RetornaValor(QStringLiteral("select conf_dir_arq_pdf from conf where confempparcod =:0"), CodigoEmpresa)
                .toString();
        if (pastaPdf.isEmpty() || !QFileInfo(pastaPdf).isDir()) {
            m_observador->Aviso(QStringLiteral("O diretório de arquivos PDF não está configurado."));
            m_observador->Aviso(QStringLiteral(
                "Se o diretório de arquivos PDF for escolhido o sistema salvará automaticamente o DANFE em *.pdf ."));
        } else {
            InformaStatus(QStringLiteral("Salvando PDF da nota: ") + chave);
        }
    }
    // The closing warning carries the reason of the last query made, which is that of the last
    // note.
    m_observador->Aviso(consulta.xMotivo);
}

bool TDMNFe::ConsultaNotasNaoConfirmadas(TDataSet *Query)
{
    TNFeConsulta &consulta = RURoNFe1.WebServices().Consulta();
    // Every row is queried in turn; an exception of the query service ends the loop on that row.
    for (Query->First(); !Query->Eof(); Query->Next()) {
        const QString chaveGuardada = Query->FieldByName(QStringLiteral("nfechave"))->AsString();
        // The SoDigitos form of the stored key is what is queried, checked and reported, while the
        // stores below match rows by the stored text itself.
        const QString chave = SoDigitos(chaveGuardada);
        QString situacao = QStringLiteral("não confirmada");
        QString motivo, protocolo, data, resposta;
        if (!chaveGuardada.isEmpty()) {
            consulta.SetNFeChave(chave);
            consulta.Executar();
            resposta = consulta.RespostaDados;
            // The default reason joins the status and the message, so cStat 100 gives "100 - "
            // followed by the service's message; a refusal replaces it.
            motivo = QString::number(consulta.cStat) + QStringLiteral(" - ") + consulta.MensagemRetorno;
            // Only an answer about this very note is stored.
            if (const std::optional<QString> recusa = RecusaSituacaoNFe(consulta, chave)) {
                motivo = *recusa;
                if (m_observador)
                    m_observador->Aviso(motivo);
            } else {
                // Denial is decided by the answer's own cStat before any protocol; a cancellation
                // is looked at only when the authorisation protocol has a number, and then the
                // situation becomes "cancelada".
                if (StatusDenegacao(consulta.cStat)) {
                    GravaDenegacaoConsulta(Query, chaveGuardada);
                    situacao = QStringLiteral("denegada");
                } else if (!consulta.protNFe().nProt.isEmpty()) {
                    GravaProtocoloConsulta(Query);
                    situacao = QStringLiteral("confirmada");
                    if (!consulta.retCancNFe().nProt.isEmpty()) {
                        GravaCancelamentoConsulta(Query, chaveGuardada);
                        situacao = QStringLiteral("cancelada");
                    }
                }
                // The protocol and date are reported for every accepted answer, including one that
                // stored nothing and stays "não confirmada".
                protocolo = consulta.Protocolo;
                data = DataExibidaProtocolo(consulta.DhRecbto);
            }
        } else {
            // An empty stored key is not queried, and the row is still reported with this reason.
            motivo = QStringLiteral("CHAVE INVÁLIDA / SEM XML");
        }
        m_observador->ResultadoNFCe(Query->FieldByName(QStringLiteral("nfnum"))->AsString(), chave, situacao, motivo,
                                    protocolo, data, resposta);
    }
    return true;
}

void TDMNFe::GravaProtocoloConsulta(TDataSet *Query)
{
    const TProcNFe &p = RURoNFe1.WebServices().Consulta().protNFe();
    // Unlike the cancellation and the denial, the row's existing protocol is not checked, so a
    // protocol is written again on each query that returns one.
    if (p.nProt.isEmpty())
        return;
    // This row shows the date with its time, unlike the date-only display used at send time.
    MostraNaLinhaAtual(Query, {{QStringLiteral("nfe_infprot_dhrecbto"),
                                p.dhRecbto.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))},
                               {QStringLiteral("nfe_infprot_nprot"), p.nProt},
                               {QStringLiteral("nfe_infprot_msg"), p.xMotivo}});
    // Stored by the current row's invoice code, with protocol id 0; this path writes no receipt
    // number.
    GravaProtocoloNFe(Query->FieldByName(QStringLiteral("nfcod"))->AsInteger(), CodigoAmbiente(p.tpAmb), p.verAplic, 0,
                      p.xMotivo,
                      p.nProt, QString::number(p.cStat), p.digVal, p.dhRecbto);
}

void TDMNFe::GravaCancelamentoConsulta(TDataSet *Query, const QString &Chave)
{
    const TRetCancNFe &c = RURoNFe1.WebServices().Consulta().retCancNFe();
    // A row that already has a cancellation protocol, or an answer without one, stores nothing, so
    // repeated queries never overwrite it.
    if (!Query->FieldByName(QStringLiteral("nfe_infcanc_nprot"))->AsString().isEmpty() || c.nProt.isEmpty())
        return;
    const QString data = DataExibidaProtocolo(c.dhRecbto);
    MostraNaLinhaAtual(Query, {{QStringLiteral("nfe_infcanc_dhrecbto"), data},
                               {QStringLiteral("nfe_infcanc_nprot"), c.nProt},
                               {QStringLiteral("nfe_infcanc_msg"), c.xMotivo}});
    // The dd/MM/yyyy date that is shown is also the value stored, not the full receipt time.
    ExecutaSQL(QStringLiteral("update nfe set nfe_infCanc_dhrecbto = :0, nfe_infCanc_nprot = :1, nfe_infCanc_msg = :2 "
                              "where nfechave = :3 and nfenfempparcod = :4"),
               QVariantList{data, c.nProt, c.xMotivo, Chave, CodigoEmpresa});
}

void TDMNFe::GravaDenegacaoConsulta(TDataSet *Query, const QString &Chave)
{
    // The same guard applies to the row's denial protocol, so a denial is stored once.
    if (!Query->FieldByName(QStringLiteral("nfe_infdeneg_nprot"))->AsString().isEmpty())
        return;
    const TNFeConsulta &consulta = RURoNFe1.WebServices().Consulta();
    const QString data = DataExibidaProtocolo(consulta.DhRecbto);
    // The "Nota Denegada: " prefix is only shown; the table gets the bare reason.
    MostraNaLinhaAtual(Query, {{QStringLiteral("nfe_infdeneg_dhrecbto"), data},
                               {QStringLiteral("nfe_infdeneg_nprot"), consulta.Protocolo},
                               {QStringLiteral("nfe_infdeneg_msg"), QStringLiteral("Nota Denegada: ") + consulta.xMotivo}});
    ExecutaSQL(QStringLiteral("update nfe set nfe_infdeneg_dhrecbto =:0, nfe_infdeneg_nprot =:1, nfe_infdeneg_msg =:2 "
                              "where nfechave =:3 and nfenfempparcod = :4"),
               QVariantList{data, consulta.Protocolo, consulta.xMotivo, Chave, CodigoEmpresa});
}
