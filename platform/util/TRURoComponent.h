#pragma once
// Component base of the utility units: a component has an owner that frees
// it, a name, and free notification: components linked to each other are
// told when one of them goes, so no link is left dangling.

#include <QString>

#include <vector>

enum TOperation { opInsert, opRemove };

class TRURoComponent
{
public:
    explicit TRURoComponent(TRURoComponent *AOwner = nullptr);
    virtual ~TRURoComponent();

    TRURoComponent(const TRURoComponent &) = delete;
    TRURoComponent &operator=(const TRURoComponent &) = delete;

    TRURoComponent *GetOwner() const { return m_owner; }
    QString GetName() const { return m_name; }
    void SetName(const QString &nome) { m_name = nome; }

    // The components this one owns, in the order they were created.
    const std::vector<TRURoComponent *> &Components() const { return m_componentes; }

    // Asks to be told (Notification with opRemove) when AComponent is freed;
    // the link goes both ways.
    void FreeNotification(TRURoComponent *AComponent);
    void RemoveFreeNotification(TRURoComponent *AComponent);

protected:
    // Told when a component is added to (opInsert) or removed from (opRemove)
    // this one's owned list, and when a linked component is freed.
    virtual void Notification(TRURoComponent *AComponent, TOperation Operation);

private:
    void inserir(TRURoComponent *c);
    void remover(TRURoComponent *c);
    void removerLigacao(TRURoComponent *c);

    TRURoComponent *m_owner = nullptr;
    QString m_name;
    std::vector<TRURoComponent *> m_componentes;
    std::vector<TRURoComponent *> m_avisar;
    bool m_destruindo = false;
};
