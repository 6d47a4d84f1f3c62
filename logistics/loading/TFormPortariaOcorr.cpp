/*
 * Maintains gate occurrence records on top of the FormCadastroCRUD base, with a TDMPortariaOcorr
 * data module created in CriarModulo that every handler here reads through DMPortariaOcorr. The
 * company, driver and service edits share one statement provider, SQLOcorrencia, which picks a
 * statement by the sending edit and by whether a code or a listing is asked for. The vehicle edit
 * uses a statement built by TCriadorSQL instead. State changes switch the list buttons and the
 * observation memo between read-only and editable. Record changes refill the description edits and
 * the memo from the module's Observacao, which is also what saving writes inside a transaction.
 */
#include "logistics/loading/TFormPortariaOcorr.h"

#include "core/DialogosBusca.h"
#include "core/Mensagem.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/TRelatorioJasper.h"
#include "core/ValidacaoCodigo.h"
#include "logistics/loading/TDMPortariaOcorr.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFormPortariaOcorr *FormPortariaOcorr = nullptr;

TFormPortariaOcorr::TFormPortariaOcorr(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormPortariaOcorr"));
    SetCaption(QStringLiteral("Manutenção de Ocorrências de Portaria"));
    resize(720, 420);
    PanelTitulo = CriaTitulo(QStringLiteral("OCORRÊNCIA DE PORTARIA [v17.05.03.01]"));
    tbImprimir->SetVisible(true);

    DBEditDes = EditRotulado(QStringLiteral("portocorrdes"), 10, 4, 500, QStringLiteral("Descrição"));
    DBEditDes->SetName(QStringLiteral("DBEditDes"));
    (new TCompCtrl(DBEditDes))->AceitarMaiusculasSemAcento();
    DBEditEmpresa = EditRotulado(QStringLiteral("portocorrempparcod"), 10, 50, 70, QStringLiteral("Empresa"));
    DBEditEmpresa->SetName(QStringLiteral("DBEditEmpresa"));
    bbEmpresa = BotaoLista("bbEmpresa", "Listagem de Empresas", 84, 68);
    EditEmpresaDes = EditDescricao("EditEmpresaDes", 112, 68, 300);
    DBEditVei = EditRotulado(QStringLiteral("portocorrveicod"), 10, 96, 70, QStringLiteral("Veículo"));
    DBEditVei->SetName(QStringLiteral("DBEditVei"));
    bbVei = BotaoLista("bbVei", "Listagem de Veículos", 84, 114);
    EditVeiDes = EditDescricao("EditVeiDes", 112, 114, 300);
    DBEditMot = EditRotulado(QStringLiteral("portocorrmotparcod"), 10, 142, 70, QStringLiteral("Motorista"));
    DBEditMot->SetName(QStringLiteral("DBEditMot"));
    bbMot = BotaoLista("bbMot", "Listagem de Motoristas", 84, 160);
    EditMotDes = EditDescricao("EditMotDes", 112, 160, 300);
    DBEditServ = EditRotulado(QStringLiteral("portocorrservportcod"), 10, 188, 70, QStringLiteral("Serviço"));
    DBEditServ->SetName(QStringLiteral("DBEditServ"));
    bbServ = BotaoLista("bbServ", "Listagem de Serviços", 84, 206);
    EditServDes = EditDescricao("EditServDes", 112, 206, 300);
    DBEditValor = EditRotulado(QStringLiteral("portocorrservportvl"), 420, 188, 120, QStringLiteral("Valor"));
    DBEditValor->SetName(QStringLiteral("DBEditValor"));
    auto *rotulo = new TLabel(Painel, QStringLiteral("Observação"));
    rotulo->SetBounds(10, 236, 100, 16);
    MemoObs = new TMemo(Painel);
    MemoObs->SetName(QStringLiteral("MemoObs"));
    MemoObs->setGeometry(10, 254, 680, 80);
    new TCompCtrl(MemoObs);

    // A single provider serves three lookups; SQLOcorrencia tells them apart by comparing Sender
    // with DBEditEmpresa, DBEditMot and DBEditServ.
    const TProvedorSQL ocorrencia = [this](QObject *s, quint8 t, QString &sql) { SQLOcorrencia(s, t, sql); };
    // The vehicle lookup gets its statement from table vei, keyed by veicod, with veides as the
    // description, not from SQLOcorrencia.
    new TCriadorLookup(DBEditVei, {EditVeiDes}, bbVei,
                       TCriadorSQL(QStringLiteral("vei"), QStringLiteral("veicod"), QStringLiteral("veides as descricao"))
                           .Provedor());
    new TCriadorLookup(DBEditEmpresa, {EditEmpresaDes}, bbEmpresa, ocorrencia);
    new TCriadorLookup(DBEditMot, {EditMotDes}, bbMot, ocorrencia);
    // The service's button copies the chosen service's value too.
    new TCriadorLookup(DBEditServ, {EditServDes}, nullptr, ocorrencia);

    FocoBusca = DBEditDes;
    // Both statements return code and description ordered by description: the first is filtered by
    // a like on portocorrdes through parameter :0, the second lists every row.
    Textos = {QStringLiteral("portocorrdes"), QStringLiteral("a Ocorrência de Portaria"),
              QStringLiteral("select portocorrcod,portocorrdes from portariaocorr where portocorrdes like :0 order by "
                             "portocorrdes"),
              QStringLiteral("Ocorrências de Portaria"),
              QStringLiteral("select portocorrcod,portocorrdes from portariaocorr order by portocorrdes")};
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbImprimir->OnClick = [this](TObject *s) { tbImprimirOcorrClick(s); };
    // The service lookup is created without a button, so bbServ gets its own handler, which also
    // copies the service's value.
    bbServ->OnClick = [this](TObject *s) { bbServClick(s); };
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { EstadoCRUD1aoMudarDeRegistro(d); };
}

TFormPortariaOcorr::~TFormPortariaOcorr()
{
    // The global is cleared only while it still points to this instance, so destroying an older
    // form never drops a newer one.
    if (FormPortariaOcorr == this)
        FormPortariaOcorr = nullptr;
}

kv::ModuloCadastroSimples *TFormPortariaOcorr::CriarModulo()
{
    // The module is parented to the form, and the handlers below dereference DMPortariaOcorr, so
    // they depend on this having run first.
    DMPortariaOcorr = new TDMPortariaOcorr(this);
    return DMPortariaOcorr;
}

void TFormPortariaOcorr::SQLOcorrencia(QObject *Sender, quint8 Tipo, QString &SQL)
{
    // Tipo 1 asks for the description of the code in :0; any other Tipo asks for a listing
    // filtered by a like on the description. A Sender that matches none of the three edits, such
    // as the vehicle edit, leaves SQL unchanged.
    const bool porCodigo = Tipo == 1;
    if (Sender == DBEditEmpresa)
        SQL = porCodigo ? QStringLiteral("select pardes from par join emp on empparcod = parcod where empparcod = :0")
                        : QStringLiteral("select parcod as \"Codigo\", pardes as \"Descrição\" from par join emp on "
                                         "empparcod = parcod where pardes like :0 order by pardes");
    else if (Sender == DBEditMot)
        SQL = porCodigo ? QStringLiteral("select pardes from par join mot on motparcod = parcod where motparcod = :0")
                        : QStringLiteral("select parcod as codigo, pardes as nome from par join mot on motparcod = "
                                         "parcod where pardes like :0 order by pardes");
    else if (Sender == DBEditServ)
        SQL = porCodigo ? QStringLiteral("select servportdes from servicoportaria where servportcod = :0")
                        : QStringLiteral("select servportcod as codigo, servportdes as nome, servportvl as valor from "
                                         "servicoportaria where servportdes like :0 order by servportdes");
}

void TFormPortariaOcorr::tbNovoClick(TObject *)
{
    // Novo must come first so that the session's company code is written into the new row rather
    // than the current one. The description is then filled with the same statement that
    // SQLOcorrencia returns for company Tipo 1.
    Controle()->Novo();
    DMPortariaOcorr->Q.FieldByName(QStringLiteral("portocorrempparcod"))->SetAsInteger(CodigoEmpresa);
    PreencherPorSQL(QStringLiteral("select pardes from par join emp on empparcod = parcod where empparcod = :0"),
                    CodigoEmpresa, {EditEmpresaDes});
    // The observation is not bound to a dataset field, so a new record would otherwise show the
    // previous row's text.
    MemoObs->Clear();
    DBEditDes->SetFocus();
}

void TFormPortariaOcorr::tbAlterarClick(TObject *)
{
    try {
        Controle()->Alterar();
    } catch (const EAbort &) {
        // EAbort is rethrown so that a silent abort still stops the caller; any other Exception is
        // only shown.
        throw;
    } catch (const Exception &e) {
        Mensagem(e.Message(), 4);
    }
}

void TFormPortariaOcorr::tbGravarClick(TObject *)
{
    // The row, then its action and observation, in one transaction.
    const QString observacao = MemoObs->Text();
    // The memo text is read before the call and captured by value, so the transaction's step hands
    // the module exactly what was typed.
    GravaEmTransacao({}, [this, observacao] {
        DMPortariaOcorr->Observacao = observacao;
        DMPortariaOcorr->GravarAcaoObservacao();
    });
    // The memo then shows whatever Observacao the module holds once the call returns.
    MemoObs->SetText(DMPortariaOcorr->Observacao);
}

void TFormPortariaOcorr::tbExcluirClick(TObject *Sender)
{
    // After the base deletes the row, the module's AfterScroll handler is called directly on Q so
    // that Observacao matches the row that is now current before the memo shows it.
    kv::FormCadastroCRUD::tbExcluirClick(Sender);
    DMPortariaOcorr->QPortariaOcorrAfterScroll(&DMPortariaOcorr->Q);
    MemoObs->SetText(DMPortariaOcorr->Observacao);
}

void TFormPortariaOcorr::tbImprimirOcorrClick(TObject *)
{
    TDataSet &q = DMPortariaOcorr->Q;
    // An empty dataset gives code 0, so both an empty dataset and a non-positive key stop at the
    // message without opening the report.
    const int codigo = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("portocorrcod"))->AsInteger();
    if (codigo <= 0) {
        Mensagem(QStringLiteral("Busque uma ocorrência!"), 8);
        return;
    }
    TRelatorioVisualizador relatorio(QStringLiteral("th_ocorrencia_portaria_duplo"));
    relatorio.AdicionaParametroInteiro(QStringLiteral("P_OCORRCOD"), codigo);
    relatorio.Executa(0);
}

void TFormPortariaOcorr::bbServClick(TObject *)
{
    QString sql;
    // Tipo 2 selects the listing statement, which also returns servportvl as valor.
    SQLOcorrencia(DBEditServ, 2, sql);
    // If Localiza returns false, nothing is copied and the value field keeps what it had.
    if (!Localiza(&DMPortariaOcorr->Ds, {DBEditServ}, {EditServDes}, sql, true, true, true))
        return;
    // The value the chosen service has now, copied exactly: a later change
    // of the service leaves this occurrence as it was.
    TDataSet &q = DMPortariaOcorr->Q;
    // The value is read again by the service code now held in portocorrservportcod, not taken from
    // the listing row.
    q.FieldByName(QStringLiteral("portocorrservportvl"))
        ->SetValue(RetornaValor(QStringLiteral("select servportvl from servicoportaria where servportcod = :0"),
                                q.FieldByName(QStringLiteral("portocorrservportcod"))->Value()));
}

void TFormPortariaOcorr::EstadoCRUD1aoMudarDeEstado(TEstadoTela Estado)
{
    // Any state other than tetConsulta counts as editing, and only then are the four list buttons
    // and the memo writable.
    const bool editando = Estado != tetConsulta;
    for (TBitBtn *b : {bbEmpresa, bbVei, bbMot, bbServ})
        b->SetEnabled(editando);
    MemoObs->SetReadOnly(!editando);
}

void TFormPortariaOcorr::EstadoCRUD1aoMudarDeRegistro(TDataSet *Sender)
{
    // With an empty dataset the parameter is a null QVariant, and both fills still run with it.
    const QVariant codigo = Sender->IsEmpty() ? QVariant() : Sender->FieldByName(QStringLiteral("portocorrcod"))->Value();
    // Both statements use left joins from portariaocorr, so an occurrence with no vehicle, driver,
    // company or service still returns its row and the other description still fills.
    PreencherPorSQL(QStringLiteral("Select veides,pardes from portariaocorr left join vei on portocorrveicod = veicod "
                                   "left join par on portocorrmotparcod = parcod where portocorrcod = :0"),
                    codigo, {EditVeiDes, EditMotDes});
    PreencherPorSQL(QStringLiteral("select e.pardes, servportdes from portariaocorr left join par e on e.parcod = "
                                   "portocorrempparcod left join servicoportaria on servportcod = portocorrservportcod "
                                   "where portocorrcod = :0"),
                    codigo, {EditEmpresaDes, EditServDes});
    // The memo shows the observation the module holds for the new current row.
    MemoObs->SetText(DMPortariaOcorr->Observacao);
}
