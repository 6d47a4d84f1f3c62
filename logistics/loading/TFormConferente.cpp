/*
 * Builds and runs the checker register screen: the partner's fields edit the partner query of the
 * module's DMPar, while the checker row itself is in the module's Q and Ds, and a second tab lists
 * checkers for export and printing. The partner edits get their data source only in CriarModulo,
 * so they show nothing until it has run. Each change of checker row reopens the partner query on
 * the checker's code and refills the lookup descriptions. Saving first copies the name and the
 * situation into the partner row, then lets the module write both rows.
 */
#include "logistics/loading/TFormConferente.h"

#include "core/DialogosBusca.h"
#include "core/Documentos.h"
#include "core/ExportaDados.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/ValidacaoCodigo.h"
#include "logistics/loading/TDMConferente.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMPar.h"

#include <QDir>
#include <QVariantList>

TFormConferente *FormConferente = nullptr;

// Lays out the partner fields, the lookups and the relation tab, then wires the toolbar and the
// CRUD state hooks to the handlers below.
TFormConferente::TFormConferente(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormConferente"));
    SetCaption(QStringLiteral("Conferência"));
    resize(820, 560);
    PanelTitulo = CriaTitulo(QStringLiteral("CONFERÊNCIA [v15.11.19.01]"));
    PageControl1 = CriaPaginas("tsConferente", QStringLiteral("Conferente"), tsConferente);
    tsRelacao = new TTabSheet(PageControl1, QStringLiteral("Relação"));
    tsRelacao->SetName(QStringLiteral("tsRelacao"));

    // Creates a labelled edit for a partner column and records it in m_camposParceiro; CriarModulo
    // later points every recorded edit at the partner data source, so any partner field added here
    // must be made through this lambda.
    auto parceiro = [this](const char *nome, const char *campo, const char *rotulo, int x, int y, int largura) {
        TDBEdit *e = EditRotulado(QString::fromLatin1(campo), x, y, largura, QString::fromUtf8(rotulo));
        e->SetName(QString::fromLatin1(nome));
        m_camposParceiro << e;
        return e;
    };
    DBEdit1 = parceiro("DBEdit1", "pardes", "Nome", 10, 4, 380);
    DBEditParCNPJCPF = parceiro("DBEditParCNPJCPF", "parcnpjcpf", "CPF", 400, 4, 150);
    DBEditRua = parceiro("DBEditRua", "parrua", "Endereço", 10, 50, 380);
    DBEditBairro = parceiro("DBEditBairro", "parbai", "Bairro", 400, 50, 200);
    DBEditMun = parceiro("DBEditMun", "parmuncod", "Município", 10, 96, 80);
    bbMun = BotaoLista("bbMun", "Listagem de Municípios", 94, 114);
    EditMunDes = EditDescricao("EditMunDes", 122, 114, 230);
    EditMunUF = EditDescricao("EditMunUF", 356, 114, 34);
    DBEditCep = parceiro("DBEditCep", "parcep", "CEP", 400, 96, 100);
    DBEditDDDFone = parceiro("DBEditDDDFone", "pardddfone", "DDD", 10, 142, 40);
    DBEditFone = parceiro("DBEditFone", "parfone", "Fone", 56, 142, 110);
    DBEditDDDFax = parceiro("DBEditDDDFax", "pardddfax", "DDD", 176, 142, 40);
    DBEditFax = parceiro("DBEditFax", "parfax", "Fax", 222, 142, 110);
    DBEditDDDCel = parceiro("DBEditDDDCel", "pardddcel", "DDD", 342, 142, 40);
    DBEditCel = parceiro("DBEditCel", "parcel", "Celular", 388, 142, 110);
    DBEditEmail = parceiro("DBEditEmail", "paremail", "E-mail", 10, 188, 380);
    DBEditPais = parceiro("DBEditPais", "parpaiscod", "País", 400, 188, 60);
    bbPais = BotaoLista("bbPais", "Listagem de Países", 464, 206);
    EditPaisDes = EditDescricao("EditPaisDes", 492, 206, 200);
    DBEditRG = parceiro("DBEditRG", "parrg", "RG", 10, 234, 150);
    DBEditRGOrg = parceiro("DBEditRGOrg", "parrgorg", "Órgão", 170, 234, 80);
    DBEditRGUF = parceiro("DBEditRGUF", "parrguf", "UF", 260, 234, 40);
    DBEditRGEmissao = parceiro("DBEditRGEmissao", "parrgdemi", "Emissão", 310, 234, 100);
    // The category is made outside the partner lambda, so it is not in m_camposParceiro and
    // CriarModulo does not rebind it to the partner source.
    DBEditCategoria = EditRotulado(QStringLiteral("conferentecrcod"), 10, 280, 70, QStringLiteral("Categoria"));
    DBEditCategoria->SetName(QStringLiteral("DBEditCategoria"));
    bbCategoria = BotaoLista("bbCategoria", "Listagem de Categorias", 84, 298);
    EditCategoriaDes = EditDescricao("EditCategoriaDes", 112, 298, 280);
    // The situation is a plain radio group, not bound to a field: EstadoCRUD1aoMudarDeRegistro
    // sets it from parsit, and tbGravarClick writes it back ("A" for index 0, "I" for index 1).
    RGSituacao = new TRadioGroup(Painel, QStringLiteral("Situação"));
    RGSituacao->SetName(QStringLiteral("RGSituacao"));
    RGSituacao->SetItems({QStringLiteral("Ativo"), QStringLiteral("Inativo")});
    RGSituacao->SetColumns(2);
    RGSituacao->SetBounds(400, 280, 200, 42);
    // The document is typed without its mask; leaving the field masks it
    // again (the check of a changed document masks it too).
    for (TDBEdit *e : {DBEditParCNPJCPF, DBEditRG}) {
        e->OnEnter = [](TObject *s) { EntraCampoDocumento(s); };
        // Both document edits run this same exit check, and it always reads the parcnpjcpf field
        // of the partner query, whichever edit was left.
        e->OnExit = [this](TObject *s) {
            SaiCampo(s);
            // Without a module or an open partner query there is no field to mask, for example
            // while the form is still being built.
            if (!DMConferente || !DMConferente->DMPar->QPar.Active())
                return;
            TField *documento = DMConferente->DMPar->QPar.FieldByName(QStringLiteral("parcnpjcpf"));
            // An empty document has nothing to mask, and a field that already has an edit mask is
            // left unchanged, so leaving the edit twice does not mask it twice.
            if (documento->AsString().isEmpty() || !documento->EditMask().isEmpty())
                return;
            MascaraDocumento(documento);
            DBEditParCNPJCPF->SetDataField(DBEditParCNPJCPF->DataField());  // shown again, masked
        };
    }
    // Each partner edit gets its own TCompCtrl object.
    for (TDBEdit *e : m_camposParceiro)
        new TCompCtrl(e);

    // The category code resolves to its description from table cr; the button opens the list of
    // categories.
    new TCriadorLookup(DBEditCategoria, {EditCategoriaDes}, bbCategoria,
                       TCriadorSQL(QStringLiteral("cr"), QStringLiteral("crcod"), QStringLiteral("crdes as Descricao"))
                           .Provedor());
    new TCriadorLookup(DBEditPais, {EditPaisDes}, bbPais,
                       TCriadorSQL(QStringLiteral("pais"), QStringLiteral("paiscod"),
                                   QStringLiteral("paisdes as Descricao"))
                           .Provedor());
    // The municipality lookup fills two descriptions, the name and the state, in the order the SQL
    // lists mundes and munufsigla.
    new TCriadorLookup(DBEditMun, {EditMunDes, EditMunUF}, bbMun,
                       TCriadorSQL(QStringLiteral("mun"), QStringLiteral("muncod"),
                                   QStringLiteral("mundes as Descricao,munufsigla as UF"))
                           .Provedor());

    // The relation.
    auto *rotulo = new TLabel(tsRelacao, QStringLiteral("Categoria"));
    rotulo->SetBounds(8, 4, 100, 16);
    EditFiltroCat = new TEdit(tsRelacao);
    EditFiltroCat->SetName(QStringLiteral("EditFiltroCat"));
    EditFiltroCat->SetBounds(8, 20, 60, 22);
    bbFiltroCat = new TBitBtn(tsRelacao);
    bbFiltroCat->SetName(QStringLiteral("bbFiltroCat"));
    bbFiltroCat->SetBounds(72, 20, 24, 22);
    EditFiltroCatDes = new TEdit(tsRelacao);
    EditFiltroCatDes->SetName(QStringLiteral("EditFiltroCatDes"));
    EditFiltroCatDes->SetBounds(100, 20, 240, 22);
    EditFiltroCatDes->SetReadOnly(true);
    // The relation's category filter is a free edit with its own lookup, independent of the
    // register's category field.
    new TCriadorLookup(EditFiltroCat, {EditFiltroCatDes}, bbFiltroCat,
                       TCriadorSQL(QStringLiteral("cr"), QStringLiteral("crcod"), QStringLiteral("crdes as Descricao"))
                           .Provedor());
    ComboSituacao = kv::ComboLista(tsRelacao, "ComboSituacao",
                                   {QStringLiteral("Todos "), QStringLiteral("Ativo"), QStringLiteral("Inativo")}, 350,
                                   20, 110);
    ComboSituacao->SetItemIndex(0);
    bbSelecionar = new TBitBtn(tsRelacao, QStringLiteral("Selecionar"));
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetBounds(470, 20, 90, 24);
    BitBtn2 = new TBitBtn(tsRelacao, QStringLiteral("Exportar"));
    BitBtn2->SetName(QStringLiteral("BitBtn2"));
    BitBtn2->SetBounds(566, 20, 90, 24);
    bbImprCob = new TBitBtn(tsRelacao, QStringLiteral("Imprimir"));
    bbImprCob->SetName(QStringLiteral("bbImprCob"));
    bbImprCob->SetBounds(662, 20, 90, 24);
    // The relation query is prepared here but stays closed until Selecionar, which the export and
    // print handlers check for.
    kv::PreparaConsultaLeitura(QRelConferente, DsRelConferente, "QRelConferente", QString());
    DBGridRelacao = new TDBGrid(tsRelacao);
    DBGridRelacao->SetName(QStringLiteral("DBGridRelacao"));
    DBGridRelacao->setGeometry(8, 50, 780, 360);
    DBGridRelacao->SetReadOnly(true);
    DBGridRelacao->SetDataSource(&DsRelConferente);
    const std::pair<const char *, const char *> colunas[] = {
        {"parcod", "Código"}, {"pardes", "Nome"},      {"parcnpjcpf", "C.P.F."},
        {"parcel", "Celular"}, {"crcod", "Categoria"}, {"crdes", "Descrição da Categoria"},
    };
    // Each pair is a field of the relation query and its grid title; a field name here must be one
    // the SQL in bbSelecionarClick returns.
    for (const auto &[campo, titulo] : colunas)
        DBGridRelacao->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(titulo));
    PanelQtde = new TPanel(tsRelacao);
    PanelQtde->SetName(QStringLiteral("PanelQtde"));
    PanelQtde->setGeometry(8, 414, 780, 22);

    FocoBusca = DBEdit1;
    // The fifth entry lists checkers by joining partner with checker on the partner code, ordered
    // by name.
    Textos = {QStringLiteral("pardes"), QStringLiteral("o Conferente"), QString(), QStringLiteral("Conferentes"),
              QStringLiteral("select parcod,pardes as Descrição from par join conferente on parcod = conferenteparcod "
                             "order by pardes")};
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };
    BitBtn2->OnClick = [this](TObject *s) { BitBtn2Click(s); };
    bbImprCob->OnClick = [this](TObject *s) { bbImprCobClick(s); };
    // The state hook enables the edit-only controls; the record hook reloads the partner row and
    // descriptions for the current checker.
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { EstadoCRUD1aoMudarDeRegistro(d); };
}

TFormConferente::~TFormConferente()
{
    // Only clears the global pointer when it still refers to this form, so a newer instance is not
    // forgotten.
    if (FormConferente == this)
        FormConferente = nullptr;
}

kv::ModuloCadastroSimples *TFormConferente::CriarModulo()
{
    // The module is owned by the form (created with this as parent); DMConferente stays null until
    // here, which is why the handlers above test it.
    DMConferente = new TDMConferente(this);
    // The document check looks for the partner among the checkers.
    DMConferente->DMPar->Papel = &DMConferente->QueryConferente;
    // Rebinds every partner edit to the partner data source of the new module.
    for (TDBEdit *e : m_camposParceiro)
        e->SetDataSource(&DMConferente->DMPar->DsPar);
    return DMConferente;
}

void TFormConferente::tbNovoClick(TObject *)
{
    DMConferente->Novo();
    // A new checker starts as active: index 0 maps to "A" when saving.
    RGSituacao->SetItemIndex(0);
    DBEdit1->SetFocus();
}

void TFormConferente::tbAlterarClick(TObject *)
{
    DMConferente->Alterar();
}

void TFormConferente::tbGravarClick(TObject *)
{
    TDataSet &par = DMConferente->DMPar->QPar;
    // Nothing to save when neither row is being edited and the checker query holds no pending
    // updates.
    if (!kv::EmEdicao(&DMConferente->Q) && !kv::EmEdicao(&par) && !DMConferente->Q.UpdatesPending())
        return;
    try {
        // Name and situation are only written when the partner row is in edit; otherwise the
        // partner row is saved as it stands.
        if (kv::EmEdicao(&par)) {
            // The fantasy name always mirrors the name: with name "JOAO" the partner is saved with
            // parfan "JOAO" too.
            par.FieldByName(QStringLiteral("parfan"))->SetAsString(par.FieldByName(QStringLiteral("pardes"))->AsString());
            par.FieldByName(QStringLiteral("parsit"))
                ->SetAsString(RGSituacao->ItemIndex() == 1 ? QStringLiteral("I") : QStringLiteral("A"));
        }
        DMConferente->Gravar();
    } catch (const EAbort &) {
        // An abort passes through untouched so that it stays silent; only other exceptions are
        // shown.
        throw;
    } catch (const Exception &e) {
        // Both rows stay as typed, or pending, for the user to correct.
        Mensagem(e.Message(), 4);
        return;
    }
    // Refreshes the screen from the checker row only after a successful save; a failed save
    // returns above without it.
    AoRolarRegistro(&DMConferente->Q);
}

void TFormConferente::tbExcluirClick(TObject *)
{
    // Only the checker goes; the partner stays and may be a checker again.
    ExcluirComConfirmacao(&DMConferente->Ds, DMConferente->DMPar->QPar.FieldByName(QStringLiteral("pardes"))->AsString(),
                          QStringLiteral("o Conferente"));
}

void TFormConferente::tbBuscarClick(TObject *)
{
    // The search returns conferenteparcod first, the key used to position the checker data source;
    // the name is matched with like on the typed text.
    Pesquisa(QStringLiteral("select conferenteparcod, pardes as Descrição, parcnpjcpf as CPF from conferente join par "
                            "on parcod = conferenteparcod where pardes like :0 order by pardes"),
             &DMConferente->Ds, DBEdit1, true);
}

void TFormConferente::bbSelecionarClick(TObject *)
{
    kv::ComAviso([this] {
        // The drivers' report file prints this relation too: it reads the
        // drivers' column names beside the checkers' own.
        QString sql = QStringLiteral("select parcod, pardes, parcnpjcpf, parcel, crcod, crdes, parcod as motparcod, "
                                     "crcod as motcrcod, cast(null as varchar(2)) as motcnhcat from conferente join par "
                                     "on parcod = conferenteparcod join cr on crcod = conferentecrcod where 1 = 1");
        // Holds the values for the numbered parameters; only the category adds one, as :0.
        QVariantList valores;
        // The filter starts from "where 1 = 1" so each condition can be added with "and". With
        // situation Ativo and category "12" the SQL ends in "and parsit = 'A'  and crcod = :0
        // order by parcod" with the value 12.
        if (ComboSituacao->ItemIndex() == 1)
            sql += QStringLiteral(" and parsit = 'A' ");
        else if (ComboSituacao->ItemIndex() == 2)
            sql += QStringLiteral(" and parsit = 'I' ");
        if (const QString categoria = EditFiltroCat->Text().trimmed(); !categoria.isEmpty()) {
            bool ok = false;
            valores << categoria.toInt(&ok);
            // A category that is not an integer stops the selection with a message showing at most
            // 20 of its characters.
            if (!ok)
                throw Exception(QStringLiteral("Código inválido: ") + categoria.left(20));
            sql += QStringLiteral(" and crcod = :0 ");
        }
        sql += QStringLiteral(" order by parcod ");
        kv::AbreComValores(QRelConferente, sql, valores);
        // The count shown is the number of rows the relation returned.
        PanelQtde->SetCaption(QStringLiteral("Qtde Total: ") + QString::number(QRelConferente.RecordCount()));
    });
}

void TFormConferente::BitBtn2Click(TObject *)
{
    kv::ComAviso([this] {
        // Before any selection there is no open relation to export.
        if (!QRelConferente.Active()) {
            Mensagem(QStringLiteral("Não há o que ser Exportado!"), 8);
            return;
        }
        // The file is written to the desktop folder, named with the server's date and time in
        // dd-MM-yyyy hhmmss form, so each export gets a new name.
        ExportaDados(&QRelConferente, QDir(PastaDesktop()).filePath(QStringLiteral("Relacao_de_conferentes ")
                                                                    + DataHoraServidor().toString(
                                                                        QStringLiteral("dd-MM-yyyy hhmmss"))));
    });
}

void TFormConferente::bbImprCobClick(TObject *)
{
    // Printing needs a selected relation with at least one row.
    if (!QRelConferente.Active() || QRelConferente.IsEmpty()) {
        Mensagem(QStringLiteral("Nao há o que ser Impresso"), 4);
        return;
    }
    kv::ComAviso([this] {
        // The report receives the row count as parameter Qtde and reads the relation under the
        // dataset name QRelMot.
        ExecutaRave(QStringLiteral("RelMotSintetico.RAV"), {QStringLiteral("Qtde")},
                    {QString::number(QRelConferente.RecordCount())}, {{QStringLiteral("QRelMot"), &QRelConferente}});
    });
}

void TFormConferente::EstadoCRUD1aoMudarDeEstado(TEstadoTela Estado)
{
    // Any state other than consultation counts as editing for the lookup buttons and the situation
    // group.
    const bool editando = Estado != tetConsulta;
    for (TBitBtn *b : {bbMun, bbCategoria, bbPais})
        b->SetEnabled(editando);
    RGSituacao->SetEnabled(editando);
    // A checker's valid stored document is not changed by an alteration.
    const QString documento = DMConferente && DMConferente->DMPar->QPar.Active()
                                  ? DMConferente->DMPar->QPar.FieldByName(QStringLiteral("parcnpjcpf"))->AsString()
                                  : QString();
    // The document is locked only while altering and only when the stored document passes
    // ValidaDocumento; a new checker, or one with a stored document that fails the check, can type
    // it freely.
    DBEditParCNPJCPF->SetReadOnly(Estado == tetAlteracao && ValidaDocumento(documento, QStringLiteral("A")));
}

void TFormConferente::EstadoCRUD1aoMudarDeRegistro(TDataSet *Sender)
{
    // An empty checker list gives code 0, which the queries below use for "no checker".
    const int codigo = Sender->IsEmpty() ? 0 : Sender->FieldByName(QStringLiteral("conferenteparcod"))->AsInteger();
    // With code 0 the parameter is bound as null, so the join on conferenteparcod matches no row.
    PreencherPorSQL(QStringLiteral("Select paisdes,mundes,munufsigla,crdes from conferente join par on parcod = "
                                   "conferenteparcod and conferenteparcod = :0 left join pais on paiscod = parpaiscod "
                                   "left join mun on muncod = parmuncod left join cr on conferentecrcod = crcod"),
                    codigo > 0 ? QVariant(codigo) : QVariant(), {EditPaisDes, EditMunDes, EditMunUF, EditCategoriaDes});
    TQuery &par = DMConferente->DMPar->QPar;
    // A partner row being edited is not reopened, so typed changes survive a change of record;
    // otherwise the partner query is reopened with the checker's code as its first parameter.
    if (!kv::EmEdicao(&par)) {
        par.Close();
        par.Params[0].SetAsInteger(codigo);
        par.Open();
    }
    // Any situation other than "I", empty included, shows as Ativo.
    RGSituacao->SetItemIndex(par.FieldByName(QStringLiteral("parsit"))->AsString() == QLatin1String("I") ? 1 : 0);
}
