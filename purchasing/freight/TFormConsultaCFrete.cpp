/*
 * Queries stored freight bills of every company and both directions, and shows the invoices and
 * instalments of the row under the cursor. The filters tab is read into a
 * kv::FiltroConsultaCFrete, which kv::SQLConsultaCFrete turns into a statement plus its values in
 * order. kv::ComAviso then reopens QCFrete with them. Each move in the result calls
 * QCFreteAfterScroll, which reopens QNotas and QParcelas on the current cfrete_id. Nothing is ever
 * written: the three queries only read, and export hands QCFrete to ExportaDados.
 */
#include "purchasing/freight/TFormConsultaCFrete.h"

#include "core/EstadoBotoes.h"
#include "core/ExportaDados.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TFrameValorMinMax.h"
#include "core/TGridCustomizado.h"
#include "purchasing/freight/TFormCTEBusca.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/RotinasCadastros.h"

#include <QDir>
#include <QStringList>

// The screen's global instance; the destructor clears it only while it still points at the object
// being destroyed.
TFormConsultaCFrete *FormConsultaCFrete = nullptr;

namespace consultacfrete {

// The suppliers' lookup of the carrier and the sender.
TProvedorSQL fornecedores()
{
    // The by-code statement joins forn, so a party that is not a supplier is not found as carrier
    // or sender. The list statement matches the name pattern and orders by name.
    return ProvedorSQL(QStringLiteral("select pardes from par join forn on forparcod = parcod and parcod = :0 "),
                       QStringLiteral("select parcod, pardes, parfan from par join forn on forparcod = parcod where "
                                      "pardes like :0 order by pardes"));
}

} // namespace consultacfrete

namespace kv {

// Builds the statement one clause per line, adding only the filters that have text. ParametroSQL
// puts each typed value into valores and returns the placeholder spliced into the clause, so the
// placeholders and values stay in step.
QString SQLConsultaCFrete(const FiltroConsultaCFrete &f, QVariantList &valores)
{
    QStringList l;
    // The always-true "where 1 = 1" lets every optional filter below begin with "and", whichever
    // of them is present.
    l << QStringLiteral("select cfrete_id, cfrete_conhecimento, cfrete_dlan, cfrete_demi, cfrete_fornecedor_cod, "
                        "t.pardes as transp_des, t.parfan as transp_fan, cfrete_remetente_cod, r.pardes as remet_des, "
                        "r.parfan as remet_fan, cfrete_valornotas")
      << QStringLiteral("from cfrete") << QStringLiteral("left join par t on t.parcod = cfrete_fornecedor_cod")
      << QStringLiteral("left join par r on r.parcod = cfrete_remetente_cod") << QStringLiteral("where 1 = 1");
    if (!f.qualquerData) {
        const QString coluna = f.porEmissao ? QStringLiteral("cfrete_demi") : QStringLiteral("cfrete_dlan");
        // The start date's placeholder is taken in its own statement so its value enters valores
        // before the end date's. The order in which the arguments of the arg call are evaluated is
        // not fixed.
        const QString de = ParametroSQL(valores, f.de);
        l << QStringLiteral("and (Cast(%1 as date) between %2 and %3) ").arg(coluna, de, ParametroSQL(valores, f.ate));
    }
    // The number and the operation, carrier and sender codes go through NumeroDoFiltro, so text
    // that is not a whole number raises a message naming the filter instead of reaching the
    // database.
    if (!f.numero.trimmed().isEmpty())
        l << QStringLiteral(" and cfrete_conhecimento = %1")
                 .arg(ParametroSQL(valores, kv::NumeroDoFiltro(f.numero, "Número")));
    // Series and sub-series are compared trimmed and in capitals, matching what the edits accept.
    if (!f.serie.trimmed().isEmpty())
        l << QStringLiteral(" and cfrete_serie = %1").arg(ParametroSQL(valores, f.serie.trimmed().toUpper()));
    if (!f.subSerie.trimmed().isEmpty())
        l << QStringLiteral(" and cfrete_subserie = %1").arg(ParametroSQL(valores, f.subSerie.trimmed().toUpper()));
    // The value frame's condition is added as it comes; with neither bound set it is expected to
    // add nothing.
    l << f.condicaoValor;
    if (!f.operacao.trimmed().isEmpty())
        l << QStringLiteral(" and cfrete_opnfcod = %1")
                 .arg(ParametroSQL(valores, kv::NumeroDoFiltro(f.operacao, "Operação")));
    if (!f.cfop.trimmed().isEmpty())
        l << QStringLiteral(" and cfrete_cfop = %1").arg(ParametroSQL(valores, f.cfop.trimmed()));
    if (!f.fornecedor.trimmed().isEmpty())
        l << QStringLiteral(" and cfrete_fornecedor_cod = %1")
                 .arg(ParametroSQL(valores, kv::NumeroDoFiltro(f.fornecedor, "Fornecedor")));
    if (!f.remetente.trimmed().isEmpty())
        l << QStringLiteral(" and cfrete_remetente_cod = %1")
                 .arg(ParametroSQL(valores, kv::NumeroDoFiltro(f.remetente, "Remetente")));
    // The order index is clamped to the four columns: 0 is date of use, 3 is value, and an index
    // of 7 would order by value. An unchecked "Crescente" appends " Desc".
    static const char *const ordens[] = {"cfrete_dlan", "cfrete_demi", "cfrete_conhecimento", "cfrete_valornotas"};
    l << QStringLiteral("order by ") + QLatin1String(ordens[qBound(0, f.ordem, 3)]) +
             (f.crescente ? QString() : QStringLiteral(" Desc"));
    return l.join(QLatin1Char('\n'));
}

} // namespace kv

TFormConsultaCFrete::TFormConsultaCFrete(QWidget *parent) : TFormBase(parent)
{
    SetName(QStringLiteral("FormConsultaCFrete"));
    SetCaption(QStringLiteral("Consultar Conhecimento de Frete"));
    SetKeyPreview(true);
    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("CONSULTAR CONHECIMENTO DE FRETE [v15.07.27.01]"));
    ToolBar1 = kv::BarraPadrao(this, {}, 70, 36);
    ToolBar1->move(0, 30);
    tbSelecionar =
        new TToolButton(ToolBar1, QStringLiteral("tbSelecionar"), QStringLiteral("&Selecionar"), QString(), 4);
    tbExportar = new TToolButton(ToolBar1, QStringLiteral("tbExportar"), QStringLiteral("Exportar"), QString(), 7);
    tbAjuda = kv::BotaoPadrao(ToolBar1, "tbAjuda");
    tbSair = kv::BotaoPadrao(ToolBar1, "tbSair");

    // QCFrete gets no statement here; each search supplies one.
    kv::PreparaConsultaLeitura(QCFrete, DsCFrete, "QCFrete", QString());
    // Both detail queries take the bill's id as their only parameter, which QCFreteAfterScroll
    // sets.
    kv::PreparaConsultaLeitura(QNotas, DsNotas, "QNotas",
                               QStringLiteral("select nfcod,nfnum,nfserie,nfparcod,pardes,nfempparcod,nfvl from nf "
                                              "join par on parcod = nfparcod where nfconhecfretecod = :0"));
    kv::PreparaConsultaLeitura(QParcelas, DsParcelas, "QParcelas",
                               QStringLiteral("select cfpgcod, cfpgdvenc, cfpgtccod, tcdes, cfpgv from cfpg join tc on "
                                              "tccod = cfpgtccod where cfpg_cfrete_id = :0 order by cfpgcod"));

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(4, 72, 760, 480);
    TabFiltros = new TTabSheet(PageControl1, QStringLiteral("Filtros"));
    TabResultado = new TTabSheet(PageControl1, QStringLiteral("Resultado"));

    QWidget *t = TabFiltros;
    // Builds a code edit with its description box and lookup on the filters tab, and hands both
    // edits back through the reference arguments.
    const auto codigo = [t](const char *nome, const char *rotulo, int x, int y, const TProvedorSQL &p, TEdit *&edit,
                            TEdit *&descricao) {
        const kv::CodigoBusca c = kv::CodigoComLookup(t, nome, rotulo, x, y, p);
        edit = c.codigo;
        descricao = c.descricao;
    };
    codigo("EditOperacao", "Operação", 8, 8,
           ProvedorSQL(
               QStringLiteral("select opnfdes || ' - ' || opnfsta from opnf where opnfcod = :0"),
               QStringLiteral("select opnfcod, opnfdes || ' - ' || opnfsta as descricao from opnf where opnfdes || ' - "
                              "' || opnfsta like :0 order by 2")),
           EditOperacao, EditOperacaoDes);
    codigo("EditFornecedor", "Fornecedor", 8, 52, consultacfrete::fornecedores(), EditFornecedor, EditFornecedorDes);
    codigo("EditCFOP", "CFOP", 8, 96,
           TCriadorSQL(QStringLiteral("cfop"), QStringLiteral("cfopcod"),
                       QStringLiteral("cast(cfopdes as varchar(40)) as Descricao"))
               .Provedor(),
           EditCFOP, EditCFOPDes);
    EditCFOP->setMaxLength(4);
    codigo("EditRemetente", "Remetente", 8, 140, consultacfrete::fornecedores(), EditRemetente, EditRemetenteDes);
    EditNumero = kv::LeituraEm(t, "EditNumero", "Número", 420, 8, 90);
    EditSerie = kv::LeituraEm(t, "EditSerie", "Série", 520, 8, 50);
    EditSubSerie = kv::LeituraEm(t, "EditSubSerie", "Sub-série", 580, 8, 60);
    // The three text filters are made editable after LeituraEm creates them. TCompCtrl then limits
    // the number to digits and the series to unaccented capitals.
    for (TEdit *e : {EditNumero, EditSerie, EditSubSerie})
        e->SetReadOnly(false);
    (new TCompCtrl(EditNumero))->AceitarDigitos();
    (new TCompCtrl(EditSerie))->AceitarMaiusculasSemAcento();
    (new TCompCtrl(EditSubSerie))->AceitarMaiusculasSemAcento();

    auto *data = new TGroupBox(t, QStringLiteral("Data"));
    data->setGeometry(8, 190, 400, 110);
    DataIni = kv::DataEm(data, "DataIni", 8, 22);
    DataFim = kv::DataEm(data, "DataFim", 120, 22);
    cbQualquerData = kv::CaixaEm(data, "cbQualquerData", "Qualquer Data", 240, 24, 140);
    rgTipoData = kv::EscolhaEm(data, "rgTipoData", "",
                               {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão")}, 0, 8, 52, 300, 2);
    auto *valor = new TGroupBox(t, QStringLiteral("Valor das Notas"));
    valor->setGeometry(420, 52, 330, 80);
    FrameValor = new TFrameValorMinMax(valor);
    FrameValor->move(8, 20);
    rgOrdem = kv::EscolhaEm(t, "rgOrdem", "Ordenar por",
                            {QStringLiteral("Dt. Lançamento"), QStringLiteral("Dt. Emissão"), QStringLiteral("Número"),
                             QStringLiteral("Valor")},
                            0, 420, 190, 330, 2);
    cbCrescente = kv::CaixaEm(t, "cbCrescente", "Crescente", 420, 270, 120);
    cbCrescente->SetChecked(true);

    QWidget *r = TabResultado;
    GridCFrete = kv::GradeEm(r, "GridCFrete", &DsCFrete, 4, 4, 744, 250,
                             {{"cfrete_conhecimento", "Número"},
                              {"cfrete_dlan", "Dt. Cad."},
                              {"cfrete_demi", "Dt. Emi."},
                              {"cfrete_fornecedor_cod", "Cód. Transp."},
                              {"transp_des", "Descrição Transp."},
                              {"transp_fan", "Fantasia Transp."},
                              {"cfrete_remetente_cod", "Cód. Remet."},
                              {"remet_des", "Descrição Remet."},
                              {"remet_fan", "Fantasia Remet."}});
    PageDetalhe = new TPageControl(r);
    PageDetalhe->setGeometry(4, 260, 744, 180);
    auto *abaNotas = new TTabSheet(PageDetalhe, QStringLiteral("Notas Fiscais"));
    auto *abaFinanceiro = new TTabSheet(PageDetalhe, QStringLiteral("Financeiro"));
    GridNotas = kv::GradeEm(abaNotas, "GridNotas", &DsNotas, 2, 2, 730, 140,
                            {{"nfcod", "Código"},
                             {"nfnum", "Número"},
                             {"nfserie", "Série"},
                             {"nfparcod", "Parceiro"},
                             {"pardes", "Razão"},
                             {"nfvl", "Valor"}});
    GridParcelas = kv::GradeEm(abaFinanceiro, "GridParcelas", &DsParcelas, 2, 2, 730, 140,
                               {{"cfpgcod", "Parcela"},
                                {"cfpgdvenc", "Vencimento"},
                                {"cfpgtccod", "Cobrança"},
                                {"tcdes", ""},
                                {"cfpgv", "Valor"}});
    for (TDBGrid *g : {GridCFrete, GridNotas, GridParcelas})
        Grades.push_back(std::make_unique<TGridCustomizado>(g));
    resize(770, 560);

    // Moving in the result refreshes the invoices and instalments of the new row.
    QCFrete.AfterScroll = [this](TDataSet *ds) { QCFreteAfterScroll(ds); };
    OnShow = [this](TObject *s) { FormShow(s); };
    // Keys go to TeclaForm with no data source, since the screen edits nothing.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(nullptr, k, nullptr, this); };
    tbSelecionar->OnClick = [this](TObject *s) { tbSelecionarClick(s); };
    tbExportar->OnClick = [this](TObject *s) { tbExportarClick(s); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormConsultaCFrete::~TFormConsultaCFrete()
{
    if (FormConsultaCFrete == this)
        FormConsultaCFrete = nullptr;
}

void TFormConsultaCFrete::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    // Both dates start at the server's day, not the workstation's, so the default period is one
    // day.
    const QDate hoje = DataHoraServidor().date();
    DataIni->SetDate(hoje);
    DataFim->SetDate(hoje);
    PageControl1->SetActivePageIndex(0);
}

void TFormConsultaCFrete::tbSelecionarClick(TObject *)
{
    // Captures every filter as typed; empty texts add no clause.
    kv::FiltroConsultaCFrete f;
    f.qualquerData = cbQualquerData->isChecked();
    f.porEmissao = rgTipoData->ItemIndex() == 1;
    f.de = DataIni->Date();
    f.ate = DataFim->Date();
    f.numero = EditNumero->Text();
    f.serie = EditSerie->Text();
    f.subSerie = EditSubSerie->Text();
    f.operacao = EditOperacao->Text();
    f.cfop = EditCFOP->Text();
    f.fornecedor = EditFornecedor->Text();
    f.remetente = EditRemetente->Text();
    f.condicaoValor = FrameValor->CondicaoSQL(QStringLiteral("cfrete_valornotas"), 0);
    f.ordem = rgOrdem->ItemIndex();
    f.crescente = cbCrescente->isChecked();
    // A statement that cannot be built, such as a carrier code with letters, or a failing open, is
    // reported by ComAviso, and the screen stays on the filters tab.
    if (!kv::ComAviso([&] {
            QVariantList valores;
            const QString sql = kv::SQLConsultaCFrete(f, valores);
            QCFrete.Close();
            kv::AbreComValores(QCFrete, sql, valores);
        }))
        return;
    // Called directly after the open, so the detail grids follow the first row of the new result,
    // or are emptied when it has none.
    QCFreteAfterScroll(&QCFrete);
    PageControl1->SetActivePageIndex(1);
}

void TFormConsultaCFrete::QCFreteAfterScroll(TDataSet *DataSet)
{
    // With no bill under the cursor the details are reopened on id 0, not left showing the
    // previous bill.
    const int id =
        DataSet->Active() && !DataSet->IsEmpty() ? DataSet->FieldByName(QStringLiteral("cfrete_id"))->AsInteger() : 0;
    for (TQuery *q : {&QNotas, &QParcelas}) {
        q->Close();
        q->Params[0].SetAsInteger(id);
        q->Open();
    }
}

void TFormConsultaCFrete::tbExportarClick(TObject *)
{
    kv::ComAviso([this] {
        // Exporting with no search done or an empty result stops with a message. Otherwise the
        // file goes to the desktop folder, named with the server's date and time.
        if (!QCFrete.Active() || QCFrete.IsEmpty())
            throw Exception(QStringLiteral("Não há o que ser Exportado!"));
        ExportaDados(&QCFrete, QDir(PastaDesktop())
                                   .filePath(QStringLiteral("Consulta de conhecimento de frete ") +
                                             DataHoraServidor().toString(QStringLiteral("dd-MM-yyyy hhmmss"))));
    });
}
