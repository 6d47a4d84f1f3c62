#pragma once
// The gatekeeper's screen: the kind of trip first (a loading or a gate
// occurrence), then the trip, what the vehicle carries, and the exit, later
// the entry, or the undo of the gate record, each with KM, date, time and an
// observation. The gate service records them.

#include "core/TFormBase.h"

#include <QDateTime>

#include <functional>
#include <memory>

class TBitBtn;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;
class TWizardPageControl;

class TFormPortaria : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormPortaria(QWidget *parent = nullptr);
    ~TFormPortaria() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPageControl *PageControl1;
    TTabSheet *tsTipoViagem;
    TTabSheet *tsPortaria;
    TBitBtn *bbTVServico;
    TBitBtn *bbTVCarregamento;

    TGroupBox *GroupBoxCarregamento;
    TEdit *EditCarCod;
    TBitBtn *bbCar;
    TEdit *EditCarNum;
    TEdit *EditCarData;
    TEdit *EditCarQtdePed;
    TEdit *EditCarValor;
    TEdit *EditCarPeso;
    TEdit *EditCarVolume;
    TEdit *EditCarStatus;
    TEdit *EditCarMotCod;
    TEdit *EditCarMotDes;
    TEdit *EditCarVeiCod;
    TEdit *EditCarVeiDes;

    TGroupBox *GroupBoxOcorrencia;
    TEdit *EditOcorrCod;
    TBitBtn *bbServPO;
    TEdit *EditOcorrDes;
    TEdit *EditOcorrMotCod;
    TEdit *EditOcorrMotDes;
    TEdit *EditOcorrVeiCod;
    TEdit *EditOcorrVeiDes;
    TEdit *EditOcorrServCod;
    TEdit *EditOcorrServDes;
    TEdit *EditOcorrServVl;
    TEdit *EditOcorrEmpCod;
    TEdit *EditOcorrEmpDes;

    TGroupBox *GroupBoxSaida;
    TEdit *EditSaidaKM;
    TDateTimePicker *DTSaidaData;
    TDateTimePicker *DTSaidaHora;
    TGroupBox *GroupBoxEntrada;
    TEdit *EditEntradaKM;
    TDateTimePicker *DTEntradaData;
    TDateTimePicker *DTEntradaHora;
    TPanel *PanelObs;
    TMemo *MemoObs;
    // The gate record of the trip shown (hidden).
    TEdit *EditPortCod;
    TBitBtn *bbVoltar;
    TBitBtn *bbDesfazer;
    TBitBtn *bbExecutarEntrada;
    TBitBtn *bbExecutarSaida;

    // The workstation's clock: the event fields' defaults and the posting
    // stamps of the gate records.
    std::function<QDateTime()> RelogioEstacao = [] { return QDateTime::currentDateTime(); };
    // 0 loading trip, 1 occurrence trip.
    quint8 TipoViagem = 0;

    // The loading and occurrence lookups' statements (kind 1 by code, 2 list).
    void SQLPortaria(QObject *Sender, quint8 Tipo, QString &SQL);
    void PrepararEventos();
    void MostrarPortaria();
    void PreencherCarregamento();
    void LimparTela();
    void ValidarOrigem();

    void FormCreate(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void tbSairClick(TObject *Sender);
    void bbTVCarregamentoClick(TObject *Sender);
    void bbTVServicoClick(TObject *Sender);
    void bbCarClick(TObject *Sender);
    void bbServPOClick(TObject *Sender);
    void bbExecutarSaidaClick(TObject *Sender);
    void bbExecutarEntradaClick(TObject *Sender);
    void bbDesfazerClick(TObject *Sender);
    void bbVoltarClick(TObject *Sender);

private:
    void escolheTipo(quint8 tipo);
    // Runs one gate event; a refusal or error is shown and the screen stays.
    void executa(quint8 operacao, const QString &pergunta, const QString &sucesso);
    std::unique_ptr<TWizardPageControl> m_assistente;
    class TCriadorLookup *m_lookupOcorrencia = nullptr;
};

extern TFormPortaria *FormPortaria;
