/*
 * Builds the driver register on the partner-role form. tformmot::membro describes the role's key,
 * category, invoice usage check and search statements, and the constructor adds the licence
 * fields, the automatic-block box and a Relação tab. The overrides hook into the base flow:
 * MudouEstado enables the situation group and the block box, MostrouRegistro shows the partner's
 * situation, and AntesDeGravar writes that situation back before the save. The Relação tab fills
 * QRelMot by situation and category, and the export and the printed report both read from it.
 */
#include "registers/TFormMot.h"

#include "core/CabecalhoEmpresa.h"
#include "core/DialogosBusca.h"
#include "core/ExportaDados.h"
#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCriadorLookup.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"
#include "registers/TDMVen.h"
#include "shell/PrivilegiosEspeciais.h"

#include <QDir>
#include <QVariantList>

TFormMot *FormMot = nullptr;

namespace tformmot {

kv::MembroCadastroPapel membro()
{
    kv::MembroCadastroPapel m;
    m.cadastro = kv::CadastroParceiro::Motorista;
    m.nome = "FormMot";
    m.caption = QStringLiteral("Manutenção de Motoristas");
    m.cabecalho = QStringLiteral("MANUTENÇÃO DE MOTORISTAS [v26.06.08.01]");
    // The role's rows are edited through the driver data source of the sales data module.
    m.papel = &ModuloVendas().DsMot;
    m.chave = "motparcod";
    m.categoria = "motcrcod";
    // Each pair is a usage query and its refusal text; any invoice that names the driver in
    // nfmotparcod blocks the delete, and limit 1 stops at the first hit.
    m.usos = {{QStringLiteral("select nfmotparcod from nf where nfmotparcod = :0 limit 1"),
               QStringLiteral("Exclusão Rejeitada. Motorista está sendo usado em Notas Fiscais!")}};
    m.entidade = QStringLiteral("o Motorista");
    // Status is cast to one character so that the search's colouring can compare it with 'I'.
    m.sqlBusca = QStringLiteral("select motparcod,pardes as Descrição,parcnpjcpf as CPF, cast(parsit as varchar(1)) as "
                                "Status from mot,par where (motparcod=parcod) and (pardes like :0) order by pardes");
    m.tituloListagem = QStringLiteral("Motoristas");
    m.sqlListagem = QStringLiteral(
        "select motparcod,pardes as Descrição from mot,par where motparcod=parcod order by pardes");
    m.sqlBuscaMunicipio =
        QStringLiteral("select muncod,mundes,munufsigla from mun where mundes like :0 order by mundes");
    m.situacaoLigada = false;
    return m;
}

} // namespace tformmot

TFormMot::TFormMot(QWidget *parent) : kv::FormCadastroPapel(parent, tformmot::membro())
{
    EditPapel("DBEditCNHCat", "motcnhcat", QStringLiteral("Categoria CNH"), 394, 244, 60, 2);
    EditPapel("DBEditCNHReg", "motcnhreg", QStringLiteral("Registro CNH"), 474, 244, 150, 20);
    EditPapel("DBEditCNHEmissao", "motcnhemissao", QStringLiteral("CNH Emissão"), 394, 284, 100, 0);
    EditPapel("DBEditCNHValidade", "motcnhvalidade", QStringLiteral("CNH Validade"), 500, 284, 100, 0);
    dbCBBloqAuto = new TDBCheckBox(TabCadastro, QStringLiteral("Bloqueio Automático"));
    dbCBBloqAuto->SetName(QStringLiteral("dbCBBloqAuto"));
    dbCBBloqAuto->SetDataSource(Papel());
    dbCBBloqAuto->SetDataField(QStringLiteral("motbloqauto"));
    dbCBBloqAuto->SetValueChecked(QStringLiteral("S"));
    dbCBBloqAuto->SetValueUnchecked(QStringLiteral("N"));
    dbCBBloqAuto->setGeometry(8, 300, 200, 20);
    // Starts disabled; MudouEstado then sets it from the unblock right that FormCreate reads, not
    // from the edit state.
    dbCBBloqAuto->SetEnabled(false);

    TabRelacao = new TTabSheet(PageControl1, QStringLiteral("Relação"));
    TabRelacao->SetName(QStringLiteral("TabRelacao"));
    auto *rotulo = new TLabel(TabRelacao, QStringLiteral("Categoria"));
    rotulo->SetBounds(8, 4, 100, 16);
    EditMotCat = new TEdit(TabRelacao);
    EditMotCat->SetName(QStringLiteral("EditMotCat"));
    EditMotCat->SetBounds(8, 20, 60, 22);
    bbMotCat = new TBitBtn(TabRelacao);
    bbMotCat->SetName(QStringLiteral("bbMotCat"));
    bbMotCat->SetBounds(72, 20, 24, 22);
    EditMotCatDes = new TEdit(TabRelacao);
    EditMotCatDes->SetName(QStringLiteral("EditMotCatDes"));
    EditMotCatDes->SetBounds(100, 20, 240, 22);
    EditMotCatDes->SetReadOnly(true);
    // Index 0 adds no filter in bbSelecionarClick; 1 and 2 restrict parsit to 'A' and 'I'.
    ComboSitPar = kv::ComboLista(TabRelacao, "ComboSitPar",
                                 {QStringLiteral("Todos "), QStringLiteral("Ativo"), QStringLiteral("Inativo")}, 350,
                                 20, 110);
    bbSelecionar = new TBitBtn(TabRelacao, QStringLiteral("Selecionar"));
    bbSelecionar->SetName(QStringLiteral("bbSelecionar"));
    bbSelecionar->SetBounds(470, 20, 90, 24);
    bbExportar = new TBitBtn(TabRelacao, QStringLiteral("Exportar"));
    bbExportar->SetName(QStringLiteral("bbExportar"));
    bbExportar->SetBounds(566, 20, 90, 24);
    bbImprimir = new TBitBtn(TabRelacao, QStringLiteral("Imprimir"));
    bbImprimir->SetName(QStringLiteral("bbImprimir"));
    bbImprimir->SetBounds(662, 20, 90, 24);
    GridRel = new TDBGrid(TabRelacao);
    GridRel->SetName(QStringLiteral("GridRel"));
    GridRel->setGeometry(8, 50, 740, 340);
    GridRel->SetReadOnly(true);
    PanelQtde = new TPanel(TabRelacao);
    PanelQtde->SetName(QStringLiteral("PanelQtde"));
    PanelQtde->setGeometry(8, 394, 740, 22);
    // The list query and its data source are members, so the grid, the export and the report all
    // read one result set.
    QRelMot.SetName(QStringLiteral("QRelMot"));
    QRelMot.SetDatabase(vuzov);
    DsRelMot.SetDataSet(&QRelMot);
    GridRel->SetDataSource(&DsRelMot);
    // Each field must be one that bbSelecionarClick selects; the columns follow this table's
    // order, not the select's, so motcnhcat appears fifth.
    const std::pair<const char *, const char *> colunas[] = {
        {"motparcod", "Código"}, {"pardes", "Nome"}, {"parcnpjcpf", "C.P.F."}, {"parcel", "Celular"},
        {"motcnhcat", "Cat. CNH"}, {"motcrcod", "Categoria"}, {"crdes", "Descrição da Categoria"},
    };
    for (const auto &[campo, titulo] : colunas)
        GridRel->AddColumn(QString::fromLatin1(campo))->Title()->SetCaption(QString::fromUtf8(titulo));

    (new TCriadorLookup(EditMotCat, {EditMotCatDes}, bbMotCat,
                        ProvedorSQL(QStringLiteral("select crdes from cr where crcod=:0"),
                                        QStringLiteral("select crcod,crdes from cr where crdes like :0 order by crdes"))))
        ->SoDigitos = true;

    OnCreate = [this](TObject *s) { FormCreate(s); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    bbSelecionar->OnClick = [this](TObject *s) { bbSelecionarClick(s); };
    bbExportar->OnClick = [this](TObject *s) { bbExportarClick(s); };
    bbImprimir->OnClick = [this](TObject *s) { bbImprimirClick(s); };
    RGSituacao->SetEnabled(false);
}

TFormMot::~TFormMot() = default;

void TFormMot::FormCreate(TObject *Sender)
{
    kv::FormCadastroPapel::FormCreate(Sender);
    // Only this right clears a block the loading set.
    m_desbloqueia = ModeloPrivAcaoUsuario::DesbloqueiaMotoristaEfetivacaoPendente();
}

void TFormMot::MudouEstado(bool editando)
{
    // The block box follows the right alone, so a holder sees it enabled even while only browsing.
    kv::FormCadastroPapel::MudouEstado(editando);
    RGSituacao->SetEnabled(editando);
    dbCBBloqAuto->SetEnabled(m_desbloqueia);
}

void TFormMot::MostrouRegistro()
{
    // Any value other than 'A', and also a closed partner dataset, selects item 1 (inactive).
    const TDataSet *par = Parceiro();
    RGSituacao->SetItemIndex(
        par->Active() && par->FieldByName(QStringLiteral("parsit"))->AsString() == QLatin1String("A") ? 0 : 1);
}

void TFormMot::AntesDeGravar()
{
    kv::FormCadastroPapel::AntesDeGravar();
    // Only a chosen item writes; with no selection (-1) parsit stays as it was, and a value that
    // already matches is not written again.
    if (RGSituacao->ItemIndex() == 0 || RGSituacao->ItemIndex() == 1) {
        TField *situacao = Parceiro()->FieldByName(QStringLiteral("parsit"));
        const QString valor = RGSituacao->ItemIndex() == 0 ? QStringLiteral("A") : QStringLiteral("I");
        if (situacao->AsString() != valor)
            situacao->SetAsString(valor);
    }
}

void TFormMot::tbNovoClick(TObject *Sender)
{
    kv::FormCadastroPapel::tbNovoClick(Sender);
    // A new driver starts as active, so AntesDeGravar writes 'A' unless the user picks otherwise.
    RGSituacao->SetItemIndex(0);
}

void TFormMot::tbBuscarClick(TObject *)
{
    kv::ComAviso([this] {
        // Inactive drivers are painted red.
        PesquisaFiltro(Membro().sqlBusca, Papel(), QStringLiteral("Status"), {QStringLiteral("I")}, {clRed},
                       DBEditParCNPJCPF, true, false);
    });
}

void TFormMot::bbSelecionarClick(TObject *)
{
    kv::ComAviso([this] {
        // The situation filter is appended to the mot–par join condition, before the left join to
        // cr. Example: item 1 with category 7 gives "... join par on motparcod=parcod  and parsit
        // = 'A' left join cr on crcod = motcrcod where motcrcod = :0 order by motparcod", with :0
        // bound to 7.
        QString sql = QStringLiteral("select motparcod,pardes,parcnpjcpf,parcel,motcrcod,crdes,motcnhcat from mot join "
                                     "par on motparcod=parcod ");
        if (ComboSitPar->ItemIndex() == 1)
            sql += QStringLiteral(" and parsit = 'A' ");
        else if (ComboSitPar->ItemIndex() == 2)
            sql += QStringLiteral(" and parsit = 'I' ");
        // A driver saved without a category is listed (and counted) too.
        sql += QStringLiteral("left join cr on crcod = motcrcod ");
        // The typed category is a parameter, never part of the statement.
        const QString categoria = EditMotCat->Text().trimmed();
        bool porCategoria = false;
        int codigo = 0;
        if (!categoria.isEmpty()) {
            // toInt fails on anything that is not a whole number in int range, for example "7a";
            // the exception quotes at most 20 of the typed characters.
            codigo = categoria.toInt(&porCategoria);
            if (!porCategoria)
                throw Exception(QStringLiteral("Código inválido: ") + categoria.left(20));
            sql += QStringLiteral("where motcrcod = :0 ");
        }
        sql += QStringLiteral("order by motparcod ");
        // The query is closed before its text changes, and the parameter is set after SetText
        // because :0 exists only in the new text when a category was typed.
        QRelMot.Close();
        QRelMot.SQL.SetText(sql);
        if (porCategoria)
            QRelMot.Params[0].SetAsInteger(codigo);
        QRelMot.Open();
        PanelQtde->SetCaption(QStringLiteral("Qtde Total: ") + QString::number(QRelMot.RecordCount()));
    });
}

void TFormMot::bbExportarClick(TObject *)
{
    kv::ComAviso([this] {
        // Exporting needs a list that Selecionar has opened; an open but empty list is still
        // exported.
        if (!QRelMot.Active()) {
            Mensagem(QStringLiteral("Não há o que ser Exportado!"), 8);
            return;
        }
        // The name is built from the server clock down to the second, so exports made in different
        // seconds get different files in the desktop folder.
        ExportaDados(&QRelMot, QDir(PastaDesktop()).filePath(QStringLiteral("Relacao_de_Motoristas ")
                                                             + DataHoraServidor().toString(
                                                                 QStringLiteral("dd-MM-yyyy hhmmss"))));
    });
}

void TFormMot::bbImprimirClick(TObject *)
{
    // This check runs outside ComAviso, so a closed or empty list only gets the message.
    if (!QRelMot.Active() || QRelMot.IsEmpty()) {
        Mensagem(QStringLiteral("Nao há o que ser Impresso"), 4);
        return;
    }
    kv::ComAviso([this] {
        // The report gets the date with the city and the row count as its Data and Qtde
        // parameters, and reads the rows from QRelMot under that same name.
        ExecutaRave(QStringLiteral("RelMotSintetico.RAV"), {QStringLiteral("Data"), QStringLiteral("Qtde")},
                    {kv::DataComCidade(DataHoraServidor(), false), QString::number(QRelMot.RecordCount())},
                    {{QStringLiteral("QRelMot"), &QRelMot}});
    });
}
